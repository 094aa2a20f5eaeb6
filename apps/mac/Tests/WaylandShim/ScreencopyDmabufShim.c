/* For the tests' headless Wayland session only, never installed: loaded into the portal backend
 * with LD_PRELOAD. The backend of Debian 12 refuses to cast a screencopy frame that announces no
 * DMA-BUF format, and a compositor without a GPU never announces one. After each frame's real
 * `buffer` event this sends the frame's listener a `linux_dmabuf` event of the same size and the
 * matching four-character code; no DMA-BUF is ever offered, so the stream still negotiates shared
 * memory and the announcement is never used. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

struct wl_proxy;
const char* wl_proxy_get_class(struct wl_proxy* proxy);

/* The events of zwlr_screencopy_frame_v1, version 3, in their order. */
struct screencopy_frame_listener {
    void (*buffer)(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height, uint32_t stride);
    void (*flags)(void* data, struct wl_proxy* frame, uint32_t flags);
    void (*ready)(void* data, struct wl_proxy* frame, uint32_t tv_sec_hi, uint32_t tv_sec_lo, uint32_t tv_nsec);
    void (*failed)(void* data, struct wl_proxy* frame);
    void (*damage)(void* data, struct wl_proxy* frame, uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    void (*linux_dmabuf)(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height);
    void (*buffer_done)(void* data, struct wl_proxy* frame);
};

/* One frame's wrapped listener: our events forward to the backend's with its own data. */
struct wrapped {
    struct screencopy_frame_listener events;
    const struct screencopy_frame_listener* original;
    void* data;
};

static uint32_t drm_format(uint32_t shm_format)
{
    /* wl_shm names its two first formats 0 and 1; every other one is its DRM code already. */
    if (shm_format == 0)
        return 0x34325241; /* AR24, ARGB8888 */
    if (shm_format == 1)
        return 0x34325258; /* XR24, XRGB8888 */
    return shm_format;
}

static void on_buffer(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height, uint32_t stride)
{
    struct wrapped* w = data;
    if (w->original->buffer)
        w->original->buffer(w->data, frame, format, width, height, stride);
    if (w->original->linux_dmabuf)
        w->original->linux_dmabuf(w->data, frame, drm_format(format), width, height);
}

static void on_flags(void* data, struct wl_proxy* frame, uint32_t flags)
{
    struct wrapped* w = data;
    if (w->original->flags)
        w->original->flags(w->data, frame, flags);
}

static void on_ready(void* data, struct wl_proxy* frame, uint32_t hi, uint32_t lo, uint32_t nsec)
{
    struct wrapped* w = data;
    if (w->original->ready)
        w->original->ready(w->data, frame, hi, lo, nsec);
    free(w); /* the backend destroys the frame after ready or failed */
}

static void on_failed(void* data, struct wl_proxy* frame)
{
    struct wrapped* w = data;
    if (w->original->failed)
        w->original->failed(w->data, frame);
    free(w);
}

static void on_damage(void* data, struct wl_proxy* frame, uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    struct wrapped* w = data;
    if (w->original->damage)
        w->original->damage(w->data, frame, x, y, width, height);
}

static void on_linux_dmabuf(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height)
{
    struct wrapped* w = data;
    if (w->original->linux_dmabuf)
        w->original->linux_dmabuf(w->data, frame, format, width, height);
}

static void on_buffer_done(void* data, struct wl_proxy* frame)
{
    struct wrapped* w = data;
    if (w->original->buffer_done)
        w->original->buffer_done(w->data, frame);
}

int wl_proxy_add_listener(struct wl_proxy* proxy, void (**implementation)(void), void* data)
{
    static int (*real)(struct wl_proxy*, void (**)(void), void*);
    if (!real)
        *(void**)&real = dlsym(RTLD_NEXT, "wl_proxy_add_listener"); /* the form POSIX gives for code */
    if (strcmp(wl_proxy_get_class(proxy), "zwlr_screencopy_frame_v1") != 0)
        return real(proxy, implementation, data);
    struct wrapped* w = calloc(1, sizeof *w);
    if (!w)
        return real(proxy, implementation, data);
    w->original = (const struct screencopy_frame_listener*)implementation;
    w->data = data;
    w->events = (struct screencopy_frame_listener) {on_buffer, on_flags, on_ready, on_failed, on_damage,
        on_linux_dmabuf, on_buffer_done};
    return real(proxy, (void (**)(void))&w->events, w);
}
