// The zoom dialog's arithmetic: the screen preview, the work area of a factor inside it, the
// factor text and font, the recommended factor and the track bar's hold on a stored factor.

#include "core/maintenance/ZoomMath.h"

#include <QtTest>

class TestZoomMath : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives a screen size and a track-bar position, which is ten times the factor (15
    // shows "1.5"), along with the preview, dialog, text, work-area and font values the row
    // expects.
    void previewOfAScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("previewHeight");
        QTest::addColumn<int>("clientHeight");
        QTest::addColumn<QString>("screenText");
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("fontPoints");
        // The preview is 640 wide and 640*768/1024 = 480 high. The client height of 600 is the top
        // of 112 plus 480 plus 8, as every row's pair shows. The 500x375 area sits centred at
        // ((640-500)/2, (480-375)/2) = (70, 52).
        QTest::newRow("1024x768 at 1.0") << QSize(1024, 768) << 10 << 480 << 600 << "屏幕大小 [分辨率：1024x768]"
                                         << QRect(70, 52, 500, 375) << "1.0" << 9;
        // Larger than the preview: negative offsets, halves of a pixel dropped toward zero.
        QTest::newRow("1024x768 at 1.5") << QSize(1024, 768) << 15 << 480 << 600 << "屏幕大小 [分辨率：1024x768]"
                                         << QRect(-55, -41, 750, 563) << "1.5" << 14;
        QTest::newRow("1024x768 at 4.0") << QSize(1024, 768) << 40 << 480 << 600 << "屏幕大小 [分辨率：1024x768]"
                                         << QRect(-680, -510, 2000, 1500) << "4.0" << 36;
        // 266 x 199.5: the height's half goes up.
        QTest::newRow("1920x1080 at 1.0") << QSize(1920, 1080) << 10 << 360 << 480 << "屏幕大小 [分辨率：1920x1080]"
                                          << QRect(187, 80, 266, 200) << "1.0" << 9;
        QTest::newRow("1920x1080 at 1.8") << QSize(1920, 1080) << 18 << 360 << 480 << "屏幕大小 [分辨率：1920x1080]"
                                          << QRect(80, 0, 480, 360) << "1.8" << 16;
        // 640*768/1366 is about 359.8, so the preview height truncates to 359, and the client
        // height follows at 479.
        QTest::newRow("1366x768 at 1.2") << QSize(1366, 768) << 12 << 359 << 479 << "屏幕大小 [分辨率：1366x768]"
                                         << QRect(95, 11, 449, 337) << "1.2" << 11;
        QTest::newRow("1280x720 at 1.1") << QSize(1280, 720) << 11 << 360 << 480 << "屏幕大小 [分辨率：1280x720]"
                                         << QRect(100, 15, 440, 330) << "1.1" << 10;
        QTest::newRow("2560x1440 at 2.5") << QSize(2560, 1440) << 25 << 360 << 480 << "屏幕大小 [分辨率：2560x1440]"
                                          << QRect(70, -7, 500, 375) << "2.5" << 23;
        // An empty screen gives a preview height of zero and an empty area at x 320, which is half
        // the 640 width.
        QTest::newRow("no screen") << QSize(0, 0) << 10 << 0 << 120 << "屏幕大小 [分辨率：0x0]" << QRect(320, 0, 0, 0)
                                   << "1.0" << 9;
    }
    void previewOfAScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(int, position);
        const int top = 112; // where the dialog puts its preview
        // The height is computed once and reused, so the client height and the work area are both
        // checked against the same preview the dialog would size.
        const int height = ZoomMath::PreviewHeight(screen.width(), screen.height());
        QTEST(height, "previewHeight");
        QTEST(ZoomMath::DialogClientHeight(top, height), "clientHeight");
        QTEST(ZoomMath::ScreenText(screen.width(), screen.height()), "screenText");
        // The work area is laid inside the whole preview rectangle, so its offsets go negative
        // once the factor makes it larger than the preview.
        QTEST(ZoomMath::WorkArea(position, screen.width(), QSize(ZoomMath::PreviewWidth, height)), "workArea");
        QTEST(ZoomMath::FactorText(position), "number");
        // The rows expect about nine tenths of the factor in points, with halves rounded up: 15
        // gives 14 and 25 gives 23.
        QTEST(ZoomMath::PreviewFontPoints(position), "fontPoints");
    }

    // The row names carry the rule: the tighter of width and height sets the factor. It can then
    // be lowered to a nearby step, as 1.1 to 1.0 and 2.1 to 2.0, and it stays within 1.0 to 4.0.
    // An empty screen falls back to 1.0.
    void recommendedFactor_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("factor");
        QTest::newRow("1024x768: the width decides") << QSize(1024, 768) << 10;
        QTest::newRow("1920x1080: the height decides") << QSize(1920, 1080) << 18;
        QTest::newRow("1366x768") << QSize(1366, 768) << 12;
        QTest::newRow("1280x720: 1.1 lowered to 1.0") << QSize(1280, 720) << 10;
        QTest::newRow("1920x1200: 2.1 lowered to 2.0") << QSize(1920, 1200) << 20;
        QTest::newRow("2560x1440") << QSize(2560, 1440) << 25;
        QTest::newRow("800x600: never below 1.0") << QSize(800, 600) << 10;
        QTest::newRow("7680x4320: never above 4.0") << QSize(7680, 4320) << 40;
        QTest::newRow("no screen") << QSize(0, 0) << 10;
    }
    void recommendedFactor()
    {
        QFETCH(QSize, screen);
        QTEST(ZoomMath::RecommendedFactor(screen.width(), screen.height()), "factor");
    }

    // A stored factor outside 10 to 40, including a negative one, lands on the nearer end of the
    // track bar.
    void storedFactorOnTheTrackBar_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("position");
        QTest::newRow("in range") << 25 << 25;
        QTest::newRow("lowest") << 10 << 10;
        QTest::newRow("highest") << 40 << 40;
        QTest::newRow("below") << 5 << 10;
        QTest::newRow("negative") << -3 << 10;
        QTest::newRow("above") << 99 << 40;
    }
    void storedFactorOnTheTrackBar()
    {
        QFETCH(int, stored);
        QTEST(ZoomMath::TrackBarPosition(stored), "position");
    }
};

// Runs the slots under a core application, so no display is needed.
QTEST_GUILESS_MAIN(TestZoomMath)

#include "tst_zoommath.moc"
