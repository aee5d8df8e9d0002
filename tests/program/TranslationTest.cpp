#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTranslator>

// Q_INIT_RESOURCE has to be used outside any namespace.
static void initTranslation()
{
    Q_INIT_RESOURCE(tarvo_translation);
}

namespace {

// The program's Chinese translation is built into it from the .ts file; the
// texts of its windows are found under their classes' names.
TEST(TranslationTest, ChineseTranslationIsBuiltInAndMatchesTheClasses)
{
    initTranslation();
    ASSERT_TRUE(QFile::exists(QStringLiteral(":/translation/tarvo_chs.qm")));
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/translation/tarvo_chs.qm"), QString(),
                                QString(), QString()));
    struct Case {
        const char* context;
        const char* source;
        const char* chinese;
    };
    const Case cases[] = {
        {"ZEL::MainWindow", "Design", "设计"},
        {"ZEL::MainWindow", "3DPrint", "3D打印"},
        {"ZEL::MainWindow", "Undo", "撤销"},
        {"ZEL::MainwindowTitleBar", "EDU Version", " 教育版"},
        {"ZEL::LoginDlg", "Login", "登录"},
        {"QMessageDialog", "ok", "确定"},
        {"ZEL::PresetsWidget", "Box", "立方体"},
        {"ZEL::SceneGLWidgets", "align", "对齐"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(translator.translate(c.context, c.source), QString::fromUtf8(c.chinese))
            << c.context << " / " << c.source;
    // The window title stays as it is.
    EXPECT_EQ(translator.translate("InitObject", "KORVI(TARVO)"), QStringLiteral("KORVI(TARVO)"));
}

}  // namespace
