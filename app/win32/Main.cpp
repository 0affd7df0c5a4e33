/*
 * Windows entry point: runs the application and returns its exit code.
 */
#include <windows.h>

#include "app/win32/MyApp.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return tombal::MyApp(instance).Run(); }
