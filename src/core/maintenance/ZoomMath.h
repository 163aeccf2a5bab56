#pragma once
// The arithmetic of the zoom dialog: a 640-pixel-wide preview of the screen, the work area that
// a factor gives inside it, and the factor recommended for a screen. Factors are in tenths
// (10 = 1.0) and every division is a whole-number one that truncates toward zero.

#include <QRect>
#include <QString>

namespace ZoomMath {

inline constexpr int MinFactor = 10;
inline constexpr int MaxFactor = 40;
// Width of the screen preview, in pixels.
inline constexpr int PreviewWidth = 640;

// Height of the preview of a screenW x screenH screen (0 for a screen without width).
int PreviewHeight(int screenW, int screenH);
// The dialog's client height: the preview, its top margin and 8 pixels below it.
int DialogClientHeight(int previewTop, int previewHeight);
// "屏幕大小 [分辨率：WxH]".
QString ScreenText(int screenW, int screenH);

// The 800 x 600 work area at factor p, drawn at the preview's scale and centred in a preview of
// the given size; a work area larger than the preview has negative offsets.
int WorkAreaWidth(int p, int screenW);
int WorkAreaHeight(int width);
QRect WorkArea(int p, int screenW, QSize preview);

// The factor as the dialog writes it: one decimal ("1.5").
QString FactorText(int p);
// The preview's font size in points: 9 points times the factor, halves going up.
int PreviewFontPoints(int p);

// The largest factor that suits the screen, lowered from x.1 to x.0.
int RecommendedFactor(int screenW, int screenH);
// A stored factor as the track bar holds it: the nearer bound when outside 10..40.
int TrackBarPosition(int stored);

} // namespace ZoomMath
