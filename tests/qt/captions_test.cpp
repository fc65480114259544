// Every caption of every window layout fits its box as drawn, at the scales
// desktops use: the text's ink, drawn in the widget's own font, stays within
// the room the style gives it.
#include <QPainter>
#include <QProcess>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/layout.h"
#include "platform/qt_seams.h"
#include "platform/resources.h"
#include "qt_test_support.h"
#include "timer/main_window/frm_main.h"
#include "timer/version_window/frm_about.h"

namespace {

using namespace platform;
using qt_test::QtTest;

// How far the text's ink reaches from where it is drawn, in logical pixels
// (at the screen's device pixel ratio, as it is drawn there).
double InkWidth(const QString& text, const QFont& font) {
    const qreal dpr = qApp->devicePixelRatio();
    const int margin = 40;
    const QFontMetrics fm(font);
    QImage image(QSize(fm.horizontalAdvance(text) * 2 + 2 * margin, fm.height() * 2) * dpr,
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(margin, fm.ascent() + 4), text);
    }
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = image.width() - 1; x > right; --x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) right = x;
    return right < 0 ? 0 : (right + 1) / dpr - margin;
}

class CaptionTest : public QtTest {};

TEST_F(CaptionTest, EveryCaptionFitsItsBoxAtThisScale) {
    std::vector<std::unique_ptr<Form>> forms;
    for (std::string_view name : EmbeddedResourceNames("layouts/"))
        forms.push_back(
            std::make_unique<Form>(ParseLayout(*EmbeddedResource(name), std::string(name))));
    int checked = 0;
    for (const auto& form : forms) {
        form->Show();
        for (const auto& c : form->Controls()) {
            QWidget* w = Native(*c);
            if (!w || !c->Visible()) continue;
            const double room = qt::CaptionRoom(w, w->font());
            if (room <= 0) continue;
            for (const QString& line : qt::CaptionLines(w)) {
                if (line.isEmpty()) continue;
                SCOPED_TRACE(qt::ToQ(form->Name() + u"." + c->FullName()).toStdString() + ": " +
                             line.toStdString());
                EXPECT_LE(InkWidth(line, w->font()), room);
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 30);
}

// The program's name in the version window is drawn into a picture box: no
// ink may touch its edges, where it would be cut off.
TEST_F(CaptionTest, VersionWindowShowsTheWholeName) {
    timer::FrmMain frm;
    timer::FrmAbout& about = frm.About();
    about.Load();
    const QImage* peerImage = qt::SurfaceImage(about.Pic.BackingImage());
    ASSERT_NE(peerImage, nullptr);
    const QImage image = *peerImage;
    const QRgb back = image.pixel(image.width() / 2, 0);
    auto columnInk = [&](int x) {
        return qt_test::InkPixels(image, QRect(x, 0, 1, image.height()), back);
    };
    EXPECT_GT(qt_test::InkPixels(image, image.rect(), back), 100) << "the name is drawn";
    EXPECT_EQ(columnInk(0), 0);
    EXPECT_EQ(columnInk(image.width() - 1), 0);
    about.Unload();
}

// The same at one and a half times (a desktop's 144 dots per inch): fonts
// and boxes in device pixels round differently.
TEST(Captions, FitAtOneAndAHalfTimes) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_SCALE_FACTOR", "1.5");
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=CaptionTest.*", "--gtest_brief=1"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("2 tests")) << out.toStdString();
}

}  // namespace
