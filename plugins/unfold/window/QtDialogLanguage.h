#pragma once

#include <QTranslator>

namespace ZEL {

// While it lives, the dialogs Qt itself draws for the unfold window (print
// preview, file dialogs, message box buttons) speak the language of the
// window's own texts. The plug-in ships one translation, Chinese: when its
// texts are translated (the host installed PaperCut.qm) and Qt's are not
// (nobody installed Qt's own translation), Qt's Chinese translation
// (qtbase_zh_CN.qm from Qt's translations folder) is installed, and removed
// again when this object goes. Otherwise, or when that file is missing, it
// does nothing.
class QtDialogLanguage {
public:
    QtDialogLanguage();
    ~QtDialogLanguage();
    QtDialogLanguage(const QtDialogLanguage&) = delete;
    QtDialogLanguage& operator=(const QtDialogLanguage&) = delete;

    // Whether this object installed Qt's translation.
    bool installedQtTranslation() const { return installed; }

private:
    QTranslator translator;
    bool installed = false;
};

}  // namespace ZEL
