package jnitest;

// An activity without the ads methods.
public class BareActivity {
    public static void unrelated() {}
}
