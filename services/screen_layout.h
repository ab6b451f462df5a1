// Where the canvas lies on a host's screen: fitted between the banner strips
// our ad network docks at its edges, and centred. The window, headless
// screenshots and the web page lay the screen out alike.
#pragma once

#include <algorithm>
#include <cmath>

#include "services/simulated_services.h"

namespace torii {

struct ScreenLayout {
    double ox = 0, oy = 0, scale = 1;    // canvas unit (0, 0) at pixel (ox, oy)
    double width = 0, height = 0;        // of the whole screen, in pixels
    double topBand = 0, bottomBand = 0;  // banner strips docked at the edges, in pixels

    // The canvas point under a pixel.
    double canvasX(double px) const { return (px - ox) / scale; }
    double canvasY(double py) const { return (py - oy) / scale; }
};

// Fits the canvas into what the banners' strips leave of a width x height
// screen. A strip is kept for every banner the game has made, shown or not,
// filled or not, so the canvas stays where it is when an advertisement comes.
inline ScreenLayout layoutScreen(double width, double height, const ServiceView& view) {
    ScreenLayout l;
    l.width = width;
    l.height = height;
    bool top = view.stripTop || view.bannerTop, bottom = view.stripBottom || view.bannerBottom;
    double bands = (top ? kBannerHeight : 0) + (bottom ? kBannerHeight : 0);
    l.scale = std::max(1e-6, std::min(width / kCanvasWidth, height / (kCanvasHeight + bands)));
    l.topBand = top ? std::floor(kBannerHeight * l.scale) : 0;
    l.bottomBand = bottom ? std::floor(kBannerHeight * l.scale) : 0;
    double free = height - l.topBand - l.bottomBand;
    l.ox = std::floor((width - kCanvasWidth * l.scale) / 2);
    l.oy = l.topBand + std::floor((free - kCanvasHeight * l.scale) / 2);
    return l;
}

}  // namespace torii
