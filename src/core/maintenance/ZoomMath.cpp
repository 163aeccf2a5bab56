#include "core/maintenance/ZoomMath.h"

#include <algorithm>

namespace ZoomMath {

int PreviewHeight(int screenW, int screenH)
{
    return screenW > 0 ? screenH * PreviewWidth / screenW : 0;
}

int DialogClientHeight(int previewTop, int previewHeight)
{
    return previewTop + previewHeight + 8;
}

QString ScreenText(int screenW, int screenH)
{
    return QStringLiteral("屏幕大小 [分辨率：%1x%2]").arg(screenW).arg(screenH);
}

int WorkAreaWidth(int p, int screenW)
{
    // 800 pixels times p/10, times the preview's scale 640/screenW.
    return screenW > 0 ? p * 512000 / (screenW * 10) : 0;
}

int WorkAreaHeight(int width)
{
    return (width * 600 + 400) / 800;
}

QRect WorkArea(int p, int screenW, QSize preview)
{
    const int w = WorkAreaWidth(p, screenW);
    const int h = WorkAreaHeight(w);
    return QRect((preview.width() - w) / 2, (preview.height() - h) / 2, w, h);
}

QString FactorText(int p)
{
    return QString::number(p * 0.1, 'f', 1);
}

int PreviewFontPoints(int p)
{
    return (p * 9 + 5) / 10;
}

int RecommendedFactor(int screenW, int screenH)
{
    // The screen less the 200 x 134 pixels around the work area, in units of 760 x 506:
    // the tighter direction decides.
    const double rW = (screenW - 200) / 760.0;
    const double rH = (screenH - 134) / 506.0;
    int a = rW > rH ? (screenH - 134) * 10 / 506 : (screenW - 200) * 10 / 760;
    a = std::clamp(a, MinFactor, MaxFactor);
    if (a % 10 < 2)
        a = a / 10 * 10;
    return a;
}

int TrackBarPosition(int stored)
{
    return std::clamp(stored, MinFactor, MaxFactor);
}

} // namespace ZoomMath
