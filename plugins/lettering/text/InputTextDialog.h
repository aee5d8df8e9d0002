#pragma once

#include "common/OMesh.h"
#include "plugins/lettering/text/TextDesign.h"

#include <QDialog>
#include <QFont>

#include <memory>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTextEdit;
class QToolButton;

namespace ZEL::Trelsim {

class VYKFontComboBox;

// The modal text dialog: text, font, italic, bold, support plate, size,
// thickness, the four layouts with radius, arc and inner or outer side. OK
// generates the text model into the work mesh, hands it over as the result
// and closes the dialog; a refused design (too long a text, a missing pen
// body) shows a message and leaves the dialog open with the text.
class InputTextDialog : public QDialog {
    Q_OBJECT

public:
    explicit InputTextDialog(QWidget* parent = nullptr);
    ~InputTextDialog() override;

    // Setters the plug-in's edit calls, in this order.
    void setText(const QString& text);
    void setItalic(bool italic);
    void setBold(bool bold);
    void setSupport(bool support);
    void setRadius(int radius);
    void setArc(int degree);
    void setTextType(int type);
    void setInnerOuter(int innerOuter);

    QString text() const { return textValue; }
    QFont font() const { return fontValue; }
    bool support() const { return supportValue; }
    // The dialog's state as a stored design.
    TextDesign design() const;

    // Copies the result into mesh when there is one with a face; false
    // otherwise (mesh untouched).
    bool copyResultTo(OMesh& mesh) const;

    // Replays a stored design through the setters, in the plug-in's order.
    void applyDesign(const TextDesign& design);

public slots:
    void slotTextInfo(QString _text, QFont _font, bool _is_support, int _text_type, int _thick,
                      int _r, int _deg, int inner_outer_type);
    void slotSetFontFamily(QString family);
    void slotSetFontItatic(bool check);
    void slotSetFontBold(bool check);
    void slotSetSupport();
    void changeShowFontSizeValue(int size);
    void changeFontThickValue(int height);
    void changeShowFontThickValue(int height);
    void changeShowRadiusValue(int r);
    void changeRadiusValue(int r);
    void changeShowArcValue(int degree);
    void changeArcValue(int degree);
    void slotSetTextNormalType();
    void slotSetTextStraightType();
    void slotSetTextLayType();
    void slotSetTextTrelsimType();
    void slotSetTextOuterType();
    void slotSetTextInnerType();
    void slotOkButtonPressed();
    void slotCancelButtonPressed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildWidgets();
    // Checks only the radio of the type; enables the circle controls for
    // the two circle layouts.
    void showType(int type);
    void showSidesFromFlags();
    void applyFontToField();

    QString textValue;
    QString familyValue;
    QFont fontValue;
    bool boldValue = false;
    bool italicValue = false;
    bool supportValue = false;
    int pixelSize = 25;
    int thickness = 30;
    int radius = 60;
    int arc = 100;
    int textType = TextDesign::Normal;
    int innerOuter = 1;
    bool innerFlag = false;
    bool outerFlag = false;
    // Message of the last refused generation; empty after a good one.
    QString generationError;

    std::shared_ptr<OMesh> workMesh;
    std::shared_ptr<OMesh> resultMesh;

    QGroupBox* groupBox = nullptr;
    VYKFontComboBox* fontBox = nullptr;
    QToolButton* italicButton = nullptr;
    QToolButton* boldButton = nullptr;
    QToolButton* supportButton = nullptr;
    QSpinBox* fontSizeBox = nullptr;
    QSpinBox* thickBox = nullptr;
    QTextEdit* textField = nullptr;
    QRadioButton* normalRadio = nullptr;
    QRadioButton* straightRadio = nullptr;
    QRadioButton* layRadio = nullptr;
    QRadioButton* penRadio = nullptr;
    QCheckBox* outerBox = nullptr;
    QCheckBox* innerBox = nullptr;
    QSpinBox* radiusBox = nullptr;
    QSlider* radiusSlider = nullptr;
    QSpinBox* arcBox = nullptr;
    QSlider* arcSlider = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

}  // namespace ZEL::Trelsim
