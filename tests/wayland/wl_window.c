/* A Wayland window with a given app id, for the tests of the window-list
 * source: it maps one plain toplevel and stays until it is killed or the
 * compositor goes away. Prints "mapped" once the compositor showed it.
 * Usage: wl_window APP_ID */
#define _GNU_SOURCE
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

enum
{
    kWidth = 64,
    kHeight = 48
};

struct state
{
    struct wl_compositor* compositor;
    struct wl_shm* shm;
    struct xdg_wm_base* wm_base;
    struct wl_surface* surface;
    struct wl_buffer* buffer;
    int configured;
};

static void on_ping(void* data, struct xdg_wm_base* base, uint32_t serial)
{
    (void)data;
    xdg_wm_base_pong(base, serial);
}

static const struct xdg_wm_base_listener wm_base_listener = {on_ping};

static void on_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                      uint32_t version)
{
    struct state* s = data;
    (void)version;
    if (strcmp(interface, wl_compositor_interface.name) == 0)
        s->compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 4);
    else if (strcmp(interface, wl_shm_interface.name) == 0)
        s->shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    else if (strcmp(interface, xdg_wm_base_interface.name) == 0) {
        s->wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
        xdg_wm_base_add_listener(s->wm_base, &wm_base_listener, s);
    }
}

static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

/* Any size the compositor asks for gets the same small grey buffer: the
 * window only has to exist. */
static struct wl_buffer* make_buffer(struct wl_shm* shm)
{
    const int stride = kWidth * 4, size = stride * kHeight;
    int fd = memfd_create("wl_window", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0)
        return NULL;
    void* pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED)
        return NULL;
    memset(pixels, 0x80, size);
    munmap(pixels, size);
    struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    struct wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

static void on_surface_configure(void* data, struct xdg_surface* surface, uint32_t serial)
{
    struct state* s = data;
    xdg_surface_ack_configure(surface, serial);
    wl_surface_attach(s->surface, s->buffer, 0, 0);
    wl_surface_commit(s->surface);
    if (!s->configured) {
        s->configured = 1;
        printf("mapped\n");
        fflush(stdout);
    }
}

static const struct xdg_surface_listener surface_listener = {on_surface_configure};

static void on_toplevel_configure(void* data, struct xdg_toplevel* toplevel, int32_t w, int32_t h,
                                  struct wl_array* states)
{
    (void)data, (void)toplevel, (void)w, (void)h, (void)states;
}

static void on_toplevel_close(void* data, struct xdg_toplevel* toplevel)
{
    (void)data, (void)toplevel;
    exit(0);
}

static const struct xdg_toplevel_listener toplevel_listener = {on_toplevel_configure, on_toplevel_close};

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: wl_window APP_ID\n");
        return 2;
    }
    struct state s = {0};
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "wl_window: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &s);
    wl_display_roundtrip(display);
    if (!s.compositor || !s.shm || !s.wm_base) {
        fprintf(stderr, "wl_window: the compositor lacks wl_compositor, wl_shm or xdg_wm_base\n");
        return 1;
    }
    s.buffer = make_buffer(s.shm);
    if (!s.buffer) {
        fprintf(stderr, "wl_window: no shared memory for the buffer\n");
        return 1;
    }
    s.surface = wl_compositor_create_surface(s.compositor);
    struct xdg_surface* xdg = xdg_wm_base_get_xdg_surface(s.wm_base, s.surface);
    xdg_surface_add_listener(xdg, &surface_listener, &s);
    struct xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, &s);
    xdg_toplevel_set_app_id(toplevel, argv[1]);
    xdg_toplevel_set_title(toplevel, argv[1]);
    wl_surface_commit(s.surface);
    while (wl_display_dispatch(display) != -1) {
    }
    return 0;
}
