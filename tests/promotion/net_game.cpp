// The promotion's network tests: a process end forgets the promotion, a test's end the root too.
#include "net_fixture.h"
#include "promotion/Promotion.h"
#include "promotion/Root.h"

namespace nettest {

void forgetGameAtProcessEnd() {
    delete Promotion::s_instance;
    Promotion::s_instance = nullptr;
}

void forgetGameAtTestEnd() {
    forgetGameAtProcessEnd();
    delete Root::RootObject;
    Root::RootObject = nullptr;
}

}  // namespace nettest
