// The window's pixels, drawn into by cairo.
#pragma once

#include <SDL.h>
#include <cairo.h>

#include <cstddef>

namespace torii {

// The window's pixels as cairo draws them: the window's own surface when its
// pixels are 32-bit xRGB (as on X11), else a surface of ours that is
// converted into the window's on the way.
class WindowPixels {
public:
    explicit WindowPixels(SDL_Window* window) : window_(window) {}
    ~WindowPixels() { drop(); }
    WindowPixels(const WindowPixels&) = delete;
    WindowPixels& operator=(const WindowPixels&) = delete;

    int width() {
        SDL_Surface* s = surface();
        return s ? s->w : 0;
    }
    int height() {
        SDL_Surface* s = surface();
        return s ? s->h : 0;
    }
    std::size_t bytes() { return std::size_t(4) * width() * height(); }
    // The window's size changed since the last frame drawn.
    bool resized() { return surface() != drawnFor_ || width() != drawnW_ || height() != drawnH_; }

    // The surface to draw the next frame into, or null when there is none.
    cairo_surface_t* begin() {
        SDL_Surface* s = surface();
        if (!s) return nullptr;
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return nullptr;
        const SDL_PixelFormat* f = s->format;
        bool xrgb = f->BytesPerPixel == 4 && f->Rmask == 0xff0000 && f->Gmask == 0xff00 && f->Bmask == 0xff &&
                    s->pitch % 4 == 0 && s->pitch >= 4 * s->w;
        if (xrgb) {
            cairo_ = cairo_image_surface_create_for_data(static_cast<unsigned char*>(s->pixels), CAIRO_FORMAT_RGB24,
                                                         s->w, s->h, s->pitch);
        } else {
            if (!own_ || cairo_image_surface_get_width(own_) != s->w || cairo_image_surface_get_height(own_) != s->h) {
                drop();
                own_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, s->w, s->h);
            }
            cairo_ = cairo_surface_reference(own_);
        }
        return cairo_;
    }
    // Shows what was drawn since begin.
    void end() {
        SDL_Surface* s = surface();
        cairo_surface_flush(cairo_);
        if (own_) {
            SDL_Surface* from =
                SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(own_), s->w, s->h, 32,
                                                   cairo_image_surface_get_stride(own_), SDL_PIXELFORMAT_RGB888);
            if (from) SDL_BlitSurface(from, nullptr, s, nullptr);
            SDL_FreeSurface(from);
        }
        cairo_surface_destroy(cairo_);
        cairo_ = nullptr;
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        SDL_UpdateWindowSurface(window_);
        drawnFor_ = s;
        drawnW_ = s->w;
        drawnH_ = s->h;
    }

private:
    // The window's surface; SDL makes a new one when the window's size changes.
    SDL_Surface* surface() {
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        return s && s->w > 0 && s->h > 0 ? s : nullptr;
    }
    void drop() {
        if (own_) cairo_surface_destroy(own_);
        own_ = nullptr;
    }

    SDL_Window* window_;
    cairo_surface_t* cairo_ = nullptr;
    cairo_surface_t* own_ = nullptr;
    const SDL_Surface* drawnFor_ = nullptr;
    int drawnW_ = 0, drawnH_ = 0;
};

}  // namespace torii
