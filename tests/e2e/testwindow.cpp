// testwindow: a plain X window that says which process owns it, as every
// toolkit's windows do (_NET_WM_PID), for the tests of the profile that
// follows the program in front. Copied under different names, it stands in
// for different programs. Prints the window's id, then lives until its
// standard input closes. With Q5_TESTWINDOW_ARGV0 set it runs again under
// that argv[0], as Wine runs every Windows game under its Windows path
// ("Z:\\games\\game.exe") while /proc/PID/exe names the one loader. A second
// argument becomes the UTF-8 title (_NET_WM_NAME) beside the first (WM_NAME),
// and Q5_TESTWINDOW_CLASS the window's WM_CLASS, as Wine and Proton name them.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (const char* argv0 = std::getenv("Q5_TESTWINDOW_ARGV0")) {
        std::string name = argv0;
        unsetenv("Q5_TESTWINDOW_ARGV0");
        argv[0] = name.data();
        execv("/proc/self/exe", argv);
        std::perror("testwindow: execv");
        return 1;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "testwindow: no X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, 120, 80, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const char* name = argc > 1 ? argv[1] : "testwindow";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        std::uint32_t(std::strlen(name)), name);
    const char* pidName = "_NET_WM_PID";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(pidName)), pidName), nullptr);
    const std::uint32_t pid = std::uint32_t(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
    std::free(atom);
    if (argc > 2) {
        const char* netName = "_NET_WM_NAME";
        const char* utf8Name = "UTF8_STRING";
        xcb_intern_atom_reply_t* property = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(netName)), netName), nullptr);
        xcb_intern_atom_reply_t* utf8 = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(utf8Name)), utf8Name), nullptr);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property->atom, utf8->atom, 8,
                            std::uint32_t(std::strlen(argv[2])), argv[2]);
        std::free(property);
        std::free(utf8);
    }
    if (const char* windowClass = std::getenv("Q5_TESTWINDOW_CLASS")) {
        // Instance and class, each ended by a NUL.
        std::string both = std::string(windowClass) + '\0' + windowClass + '\0';
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            std::uint32_t(both.size()), both.data());
    }
    xcb_map_window(c, window);
    xcb_flush(c);
    std::printf("%u\n", window);
    std::fflush(stdout);
    char buffer[64];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    xcb_disconnect(c);
    return 0;
}
