package jnitest;

// Loads libgame.so the way the app's activity does; JNI_OnLoad starts the game's entry point.
public class LoadGame {
    public static void main(String[] args) {
        System.loadLibrary("game");
        System.out.println("library loaded");
    }
}
