// The engine's network tests run the engine alone: there is no game to forget.
#include "net_fixture.h"

namespace nettest {

void forgetGameAtProcessEnd() {}
void forgetGameAtTestEnd() {}

}  // namespace nettest
