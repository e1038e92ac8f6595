// Linked into the programs and tests of AddressSanitizer builds only.
// Libraries stay loaded until the leak check at exit: a leak inside a library
// that was unloaded before it (Mesa's OpenGL driver goes when the display
// closes, in every program on an X display) would be reported against an
// unknown module, which no suppression can name. The executable exports this
// dlclose, so every library's call comes here.
extern "C" int dlclose(void *)
{
    return 0;
}
