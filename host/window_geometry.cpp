#include "window_geometry.h"

#include <algorithm>

WindowGeometry computeWindowGeometry(double scale, std::optional<PixelRect> workArea,
                                     PixelSize size, PixelPoint origin) {
    const int scaledWidth = static_cast<int>(size.width * scale);
    const int scaledHeight = static_cast<int>(size.height * scale);
    if (!workArea)
        return {static_cast<int>(origin.x * scale), static_cast<int>(origin.y * scale), scaledWidth,
                scaledHeight};
    const int width = std::min(scaledWidth, workArea->width - 2 * kWorkAreaMargin);
    const int height = std::min(scaledHeight, workArea->height - 2 * kWorkAreaMargin);
    return {workArea->left + (workArea->width - width) / 2,
            workArea->top + (workArea->height - height) / 2, width, height};
}
