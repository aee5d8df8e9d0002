/*
 * Runs a floating panel with move, scale and rotate pages that previews typed transforms on the
 * selected models and then records them as one operation. The operation manager drives it: an
 * element type change picks the page and shows starting values, an element value change fills the
 * boxes, and typing into a box applies the difference at once through the manager's apply calls
 * and sets pending. slotFinish takes the whole preview back and makes it again through the
 * manager's transformer slots so it becomes one record; slotCancel only takes it back. A change of
 * selection, tool or visibility finishes a pending preview first, because the preview belongs to
 * the models and start values it was typed against.
 */
#include "app/editing/BasicOperationWidget.h"

#include "app/editing/OperationManager.h"
#include "app/editing/PanelFrame.h"
#include "app/model/Model3D.h"
#include "app/view/ModelScene.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

// Q_INIT_RESOURCE has to be used outside any namespace; the pictures live
// in a static library, whose resource initialiser the linker would drop.
static void initEditingResources()
{
    Q_INIT_RESOURCE(editing);
}

using ZEL::Model3D;
using ZEL::OperationManager;
using ZEL::Vec3;

namespace {

// Changes and sizes at or below this count as none.
constexpr double kEpsilon = 1e-7;
constexpr double kPi = 3.14159265358979323846;

// Indexes into pages, in the order buildPages adds them.
enum PageKind { MovePage = 0, ScalePage = 1, RotatePage = 2 };

// For example unitAxis(1) is (0, 1, 0); i must be 0, 1 or 2.
Vec3 unitAxis(int i)
{
    Vec3 v(0.0, 0.0, 0.0);
    v.raw(i) = 1.0;
    return v;
}

// Sets a box the panel fills itself; the box actions ignore it because the
// box does not have the keyboard focus.
void display(QDoubleSpinBox* box, double value)
{
    box->setValue(value);
}

// No arrows and no context menu, so values change by typing or by the panel; range and decimals
// limit what can be typed.
QDoubleSpinBox* makeBox(QWidget* parent, double low, double high, int decimals,
                        const QString& suffix)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setAlignment(Qt::AlignCenter);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setRange(low, high);
    box->setDecimals(decimals);
    if (!suffix.isEmpty())
        box->setSuffix(suffix);
    return box;
}

}  // namespace

BasicOperationWidget::BasicOperationWidget(ZEL::ModelScene* scene, QWidget* parent)
    : QDialog(parent), scene(scene)
{
    initEditingResources();
    setFixedSize(pageSize);
    // With a parent this makes the panel a child widget of the main window.
    setWindowFlags(Qt::WindowStaysOnTopHint);
    setObjectName(QStringLiteral("TitleDialog4"));
    ZEL::PanelFrame::roundCorners(this, 3.0);
    buildPages();

    // A selection change from the scene or the manager goes through followSelection, which skips
    // it when the selected list is unchanged.
    if (scene) {
        connect(scene, &ZEL::ModelScene::signalUpateFloatWidgetModels, this,
                &BasicOperationWidget::followSelection);
    }
    if (OperationManager* m = manager()) {
        connect(m, &OperationManager::signalModelsSelected, this,
                &BasicOperationWidget::followSelection);
        connect(m, &OperationManager::signalElementTypeChanged, this,
                &BasicOperationWidget::slotElementTypeChanged);
        connect(m, &OperationManager::signalElementValueChanged, this,
                &BasicOperationWidget::slotElementValueChanged);
        connect(m, &OperationManager::signalHideLabels, this, &BasicOperationWidget::slotHide);
        connect(m, &OperationManager::signalRemoving, this, &BasicOperationWidget::slotHide);
        // Another tool takes over (undo and redo among them): a typed
        // preview, also one left pending by the close button, becomes its
        // record first. Undo then takes the preview back; left pending, it
        // would lie under the record being undone, which would turn or scale
        // the models about the wrong place for good.
        connect(m, &OperationManager::signalButtonClicked, this, [this](bool isAlign) {
            // While the clicked tool is align, element type changes show no page.
            suppressed = isAlign;
            if (pending)
                slotFinish();
            hide();
        });
    }
}

BasicOperationWidget::~BasicOperationWidget()
{
    pages.clear();  // the page widgets go with the panel, their parent
    models.clear();
}

// Looked up from the scene on every call and may be null; each caller checks.
OperationManager* BasicOperationWidget::manager() const
{
    return OperationManager::of(scene);
}

// --- layout ---

void BasicOperationWidget::buildPages()
{
    // Must follow PageKind, whose values index this list.
    pages.push_back(buildPage(MovePage));
    pages.push_back(buildPage(ScalePage));
    pages.push_back(buildPage(RotatePage));
}

QWidget* BasicOperationWidget::buildPage(int kind)
{
    auto* page = new QWidget(this);
    page->setFixedSize(pageSize);
    page->hide();

    // The page is 198 pixels high, so the four grid rows have to share what
    // the title and button strips leave: tight vertical gaps keep the number
    // boxes tall enough to show their text.
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(4);
    layout->setContentsMargins(0, 0, 0, 0);

    const QString caption =
        kind == MovePage ? tr("move") : kind == ScalePage ? tr("scale") : tr("rotate");
    QPushButton* close = nullptr;
    layout->addWidget(ZEL::PanelFrame::titleBar(page, QStringLiteral("TITLE"), caption,
                                                pageSize.width(), false, &close));
    // The title close button only hides the panel; a pending preview stays pending until a tool
    // click, a type change, slotHide or a selection change finishes it.
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    grid->setHorizontalSpacing(20);
    grid->setContentsMargins(10, 4, 10, 4);
    const Qt::Alignment centred = Qt::AlignCenter;

    const QString firstCaption =
        kind == MovePage ? tr("distance") : kind == ScalePage ? tr("size") : tr("angle");
    grid->addWidget(new QLabel(caption, page), 0, 0, centred);
    grid->addWidget(new QLabel(firstCaption, page), 0, 1, centred);
    if (kind != RotatePage) {
        const QString secondCaption = kind == MovePage ? tr("center") : tr("ratio");
        grid->addWidget(new QLabel(secondCaption, page), 0, 2, centred);
    }

    const char* axisNames[3] = {"X", "Y", "Z"};
    // Points at the member arrays this page fills; the rotate page has no second column, so second
    // is null there.
    QDoubleSpinBox** first = kind == MovePage    ? distanceBoxes
                             : kind == ScalePage ? sizeBoxes
                                                 : angleBoxes;
    QDoubleSpinBox** second = kind == MovePage    ? centerBoxes
                              : kind == ScalePage ? ratioBoxes
                                                  : nullptr;
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(axisNames[i]), page), i + 1, 0, centred);
        // Move distances span plus or minus 1000, sizes 0 to 1000, angles plus or minus 360.
        if (kind == MovePage)
            first[i] = makeBox(page, -1000.0, 1000.0, 2, QString());
        else if (kind == ScalePage)
            first[i] = makeBox(page, 0.0, 1000.0, 2, QString());
        else
            first[i] = makeBox(page, -360.0, 360.0, 2, QString());
        grid->addWidget(first[i], i + 1, 1, centred);
        QDoubleSpinBox* box = first[i];
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                [this, box, i]() {
                    // valueChanged also fires when the panel sets a value; only a box with focus,
                    // that is one the user types into, starts an edit.
                    if (box->hasFocus())
                        firstColumnEdited(i);
                });
        if (second) {
            // Move centres share the distance range; scale ratios are whole percents from 0 to
            // 1000, 100 meaning unchanged.
            if (kind == MovePage)
                second[i] = makeBox(page, -1000.0, 1000.0, 2, QString());
            else
                second[i] = makeBox(page, 0.0, 1000.0, 0, QStringLiteral("%"));
            grid->addWidget(second[i], i + 1, 2, centred);
            QDoubleSpinBox* other = second[i];
            connect(other, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                    [this, other, i]() {
                        if (other->hasFocus())
                            secondColumnEdited(i);
                    });
        }
    }
    layout->addLayout(grid);

    QWidget::setTabOrder(first[0], first[1]);
    QWidget::setTabOrder(first[1], first[2]);
    if (second) {
        QWidget::setTabOrder(first[2], second[0]);
        QWidget::setTabOrder(second[0], second[1]);
        QWidget::setTabOrder(second[1], second[2]);
    }

    auto* strip = new QWidget(page);
    strip->setFixedSize(pageSize.width(), 40);
    if (kind == ScalePage) {
        // Only the scale page has a lock; toggling it switches proportional scaling and the icon.
        lockButton = new QPushButton(strip);
        lockButton->setObjectName(QStringLiteral("LOCK"));
        lockButton->setGeometry(10, 0, 30, 30);
        lockButton->setIcon(QIcon(QStringLiteral(":/toolbar/unlock")));
        lockButton->setIconSize(QSize(30, 30));
        lockButton->setCheckable(true);
        lockButton->setChecked(false);
        connect(lockButton, &QPushButton::toggled, this, &BasicOperationWidget::setProportional);
    }
    auto* ok = new QPushButton(tr("ok"), strip);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setGeometry(90, 0, 80, 28);
    ok->setShortcut(QKeySequence(Qt::Key_Return));
    connect(ok, &QPushButton::clicked, this, &BasicOperationWidget::slotFinish);
    auto* cancel = new QPushButton(tr("cancel"), strip);
    cancel->setObjectName(QStringLiteral("CANCEL"));
    cancel->setGeometry(190, 0, 80, 28);
    connect(cancel, &QPushButton::clicked, this, &BasicOperationWidget::slotCancel);
    layout->addWidget(strip);

    return page;
}

// --- operations ---

void BasicOperationWidget::showPage(int index)
{
    // Shows the panel if needed, then only the page at index.
    if (isHidden())
        show();
    for (int i = 0; i < static_cast<int>(pages.size()); ++i)
        pages[i]->setVisible(i == index);
}

void BasicOperationWidget::showCenter()
{
    OperationManager* m = manager();
    if (!m)
        return;
    // shownCenter is the base that centre edits are measured from.
    shownCenter = m->selectionCenter();
    for (int i = 0; i < 3; ++i)
        display(centerBoxes[i], shownCenter.raw(i));
}

// Codes 0 to 7 pick a side or corner of the selection box's footprint in X and Y, any other code
// its centre; z is always the box minimum. With x from 0 to 4, y from 0 to 2 and z from 1 to 3,
// code 5 gives (4, 0, 1).
void BasicOperationWidget::scaleFixedPoint(int code)
{
    OperationManager* m = manager();
    if (!m)
        return;
    const ZEL::AABB b = m->selectionBox();
    const double x0 = b.min.raw(0);
    const double x1 = b.max.raw(0);
    const double y0 = b.min.raw(1);
    const double y1 = b.max.raw(1);
    const double mx = (x0 + x1) * 0.5;
    const double my = (y0 + y1) * 0.5;
    double x = mx;
    double y = my;
    switch (code) {
    case 0: x = x0; break;
    case 1: x = x1; break;
    case 2: y = y0; break;
    case 3: y = y1; break;
    case 4: x = x0; y = y0; break;
    case 5: x = x1; y = y0; break;
    case 6: x = x0; y = y1; break;
    case 7: x = x1; y = y1; break;
    default: break;
    }
    fixedPoint = Vec3(x, y, b.min.raw(2));
}

void BasicOperationWidget::setProportional(bool on)
{
    // Read by both edit handlers when they build the scale factor.
    proportional = on;
    if (lockButton)
        lockButton->setIcon(QIcon(on ? QStringLiteral(":/toolbar/lock")
                                     : QStringLiteral(":/toolbar/unlock")));
}

void BasicOperationWidget::refreshModels()
{
    const QList<Model3D*> now = scene ? scene->getModels(true) : QList<Model3D*>();
    // A preview belongs to the models it was typed for: when the selection
    // changes under it, it is recorded on them first.
    if (pending && now != models)
        slotFinish();
    models = now;
}

void BasicOperationWidget::followSelection()
{
    const QList<Model3D*> now = scene ? scene->getModels(true) : QList<Model3D*>();
    // QList comparison goes by order and pointer, so a reordered selection counts as a change.
    if (now == models)
        return;
    refreshModels();
    if (isHidden())
        return;
    // An open panel shows the new selection's values, and goes when nothing
    // is selected (or the selection was removed).
    if (models.isEmpty())
        hide();
    else
        showValues();
}

void BasicOperationWidget::keyReleaseEvent(QKeyEvent* event)
{
    // Key releases go to the scene only when the panel itself has focus, not one of its boxes.
    if (scene && QApplication::focusWidget() == this) {
        int key = event->key();
        scene->keyRelease(&key, static_cast<int>(event->modifiers()));
        event->accept();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void BasicOperationWidget::hideEvent(QHideEvent* event)
{
    QWidget* focused = QApplication::focusWidget();
    // A programmatic hide while the panel or one of its boxes has focus hands focus to the render
    // widget, so keys reach the view again; hides from the window system are left alone.
    if (!event->spontaneous() && scene && scene->renderWidget && focused
        && (focused == this || isAncestorOf(focused)))
        scene->renderWidget->setFocus(Qt::OtherFocusReason);
    QDialog::hideEvent(event);
}

void BasicOperationWidget::takeFocus()
{
    // Pulls focus off the boxes, so the display calls that follow fail the hasFocus test in the
    // box handlers and are not taken for typing.
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
}

// --- slots ---

void BasicOperationWidget::slotElementTypeChanged(int newType)
{
    // Finished first, while type still names the tool it was typed for.
    if (pending)
        slotFinish();
    if (suppressed || !manager())
        return;
    takeFocus();
    // 3 means rotate, 4 scale, any other value move.
    type = newType;
    refreshModels();
    showValues();
}

void BasicOperationWidget::showValues()
{
    OperationManager* m = manager();
    if (!m)
        return;
    if (type == 3) {
        showPage(RotatePage);
        for (QDoubleSpinBox* box : angleBoxes) {
            display(box, 0.0);
            box->setEnabled(true);
        }
        // Start and current angle both 0, so nothing counts as turned yet.
        startAngle = angle = 0.0;
        // The centre typed turns go about, until firstColumnEdited refreshes it for a new preview.
        rotationCenter = m->selectionCenter();
    } else if (type == 4) {
        showPage(ScalePage);
        m->updateTransformerElements();
        const ZEL::AABB b = m->selectionBox();
        // Default scale fixed point: centre of the bottom face (middle X and Y, minimum Z).
        fixedPoint = Vec3((b.min.raw(0) + b.max.raw(0)) * 0.5, (b.min.raw(1) + b.max.raw(1)) * 0.5,
                          b.min.raw(2));
        // Unchecking emits toggled only if the lock was on; the direct call resets the state in
        // either case.
        lockButton->setChecked(false);
        setProportional(false);
        size = startSize = b.max - b.min;
        ratio = startRatio = Vec3(1.0, 1.0, 1.0);
        for (int i = 0; i < 3; ++i) {
            display(sizeBoxes[i], size.raw(i));
            display(ratioBoxes[i], 100.0);
        }
    } else {
        showPage(MovePage);
        showCenter();
        for (QDoubleSpinBox* box : distanceBoxes)
            display(box, 0.0);
        distance = startDistance = Vec3(0.0, 0.0, 0.0);
    }
}

// The first argument is unused. axis is the rotation axis for rotate, a fixed point code for scale
// and unused for move; x carries the angle when rotating.
void BasicOperationWidget::slotElementValueChanged(int, int axis, double x, double y, double z,
                                                   double scaleX, double scaleY, double scaleZ)
{
    takeFocus();
    OperationManager* m = manager();
    if (type == 3) {
        if (axis < 0 || axis > 2)
            return;
        editAxis = axis;
        for (int i = 0; i < 3; ++i)
            angleBoxes[i]->setEnabled(i == axis);
        // Start and current are set alike, so values coming from the manager are never pending by
        // themselves.
        startAngle = angle = x;
        display(angleBoxes[axis], x);
        rotationAxis = unitAxis(axis);
    } else if (type == 4) {
        scaleFixedPoint(axis);
        startSize = size = Vec3(x, y, z);
        startRatio = ratio = Vec3(scaleX, scaleY, scaleZ);
        for (int i = 0; i < 3; ++i) {
            display(sizeBoxes[i], size.raw(i));
            display(ratioBoxes[i], ratio.raw(i) * 100.0);
        }
    } else {
        startDistance = distance = Vec3(x, y, z);
        if (m) {
            const ZEL::AABB b = m->selectionBox();
            shownCenter = (b.min + b.max) / 2.0;
        }
        for (int i = 0; i < 3; ++i) {
            display(distanceBoxes[i], distance.raw(i));
            display(centerBoxes[i], shownCenter.raw(i));
        }
    }
}

void BasicOperationWidget::firstColumnEdited(int axis)
{
    editAxis = axis;
    if (type == 3) {
        for (int i = 0; i < 3; ++i)
            angleBoxes[i]->setEnabled(i == axis);
        rotationAxis = unitAxis(axis);
        // The centre stays where the preview began: every step of one
        // preview turns about the same point, so Cancel, OK and the
        // record's undo bring the models back exactly.
        if (!pending) {
            if (OperationManager* m = manager())
                rotationCenter = m->selectionCenter();
        }
    }
    slotEditValueChanged();
}

void BasicOperationWidget::secondColumnEdited(int axis)
{
    showAxis = axis;
    slotShowValueChanged();
}

// Works incrementally: only the difference between the typed value and the last applied one is
// applied. Rotating from 10 to a typed 25 turns by 15 degrees, 0.2618 radians, and angle becomes
// 25.
void BasicOperationWidget::slotEditValueChanged()
{
    OperationManager* m = manager();
    if (!m || editAxis < 0 || editAxis > 2)
        return;
    const int e = editAxis;

    if (type == 3) {
        const double v = angleBoxes[e]->value();
        const double d = v - angle;
        if (std::fabs(d) > kEpsilon) {
            m->applyRotate(models, rotationCenter, rotationAxis, d * kPi / 180.0);
            angle = v;
            m->updateTransformerElements();
            pending = true;
        }
    } else if (type == 4) {
        const double v = sizeBoxes[e]->value();
        // A flat side has no size to scale from.
        if (!(size.raw(e) > kEpsilon))
            return;
        // Example: size x 20 typed as 30 gives f = 1.5; unlocked, s = (1.5, 1, 1), ratio x grows
        // from 1 to 1.5 and its box shows 150.
        const double f = v / size.raw(e);
        Vec3 s(1.0, 1.0, 1.0);
        if (proportional)
            s = Vec3(f, f, f);
        else
            s.raw(e) = f;
        // Non-positive factors, such as from a typed 0, and factors too near 1 change nothing; the
        // box keeps the typed value.
        if (!(s.raw(e) > kEpsilon && std::fabs(s.raw(e) - 1.0) > kEpsilon))
            return;
        m->applyScale(models, fixedPoint, s);
        if (proportional) {
            for (int i = 0; i < 3; ++i) {
                ratio.raw(i) *= s.raw(i);
                size.raw(i) *= s.raw(i);
                // The box being typed into is left alone.
                if (i != e)
                    display(sizeBoxes[i], size.raw(i));
                display(ratioBoxes[i], ratio.raw(i) * 100.0);
            }
        } else {
            ratio.raw(e) *= s.raw(e);
            size.raw(e) = v;
            display(ratioBoxes[e], ratio.raw(e) * 100.0);
        }
        m->updateTransformerElements();
        pending = true;
    } else {
        const double v = distanceBoxes[e]->value();
        Vec3 t(0.0, 0.0, 0.0);
        // Moving from distance 0 to a typed 5 applies (5, 0, 0) and refreshes the shown centre.
        t.raw(e) = v - distance.raw(e);
        if (std::fabs(t.raw(e)) > kEpsilon) {
            m->applyMove(models, t);
            m->updateTransformerElements();
            distance.raw(e) = v;
            showCenter();
            pending = true;
        }
    }
}

// Handles the second column: ratios on the scale page, centres on the move page; the rotate page
// has none.
void BasicOperationWidget::slotShowValueChanged()
{
    OperationManager* m = manager();
    if (!m || showAxis < 0 || showAxis > 2)
        return;
    const int a = showAxis;

    if (type == 4) {
        if (!(ratio.raw(a) > kEpsilon))
            return;
        const double r = ratioBoxes[a]->value() / 100.0;
        // Factor from the current ratio: at 1.5 a typed 200% gives 2 / 1.5, about 1.333, so size
        // grows by that and ratio becomes 2.
        const double f = r / ratio.raw(a);
        Vec3 s(1.0, 1.0, 1.0);
        if (proportional)
            s = Vec3(f, f, f);
        else
            s.raw(a) = f;
        if (s.raw(a) > kEpsilon && std::fabs(s.raw(a) - 1.0) > kEpsilon) {
            m->applyScale(models, fixedPoint, s);
            if (proportional) {
                for (int i = 0; i < 3; ++i) {
                    ratio.raw(i) *= s.raw(i);
                    if (i != a)
                        display(ratioBoxes[i], ratio.raw(i) * 100.0);
                    size.raw(i) *= s.raw(i);
                    display(sizeBoxes[i], size.raw(i));
                }
            } else {
                ratio.raw(a) = r;
                size.raw(a) *= s.raw(a);
                display(sizeBoxes[a], size.raw(a));
            }
            pending = true;
        }
    } else if (type != 3) {
        const double v = centerBoxes[a]->value();
        Vec3 t(0.0, 0.0, 0.0);
        // A centre moved from 10 to 12 moves the models by 2, and distance gains 2 so that OK
        // records it.
        t.raw(a) = v - shownCenter.raw(a);
        if (std::fabs(t.raw(a)) > kEpsilon) {
            m->applyMove(models, t);
            shownCenter.raw(a) = v;
            distance.raw(a) += t.raw(a);
            display(distanceBoxes[a], distance.raw(a));
            pending = true;
        }
    }
    m->updateTransformerElements();
}

void BasicOperationWidget::slotFinish()
{
    takeFocus();
    OperationManager* m = manager();
    if (m && pending) {
        // The preview is taken back and made once more through the
        // manager, so that the whole edit is one undo record.
        if (type == 3) {
            // Example: start 10 and current 40 degrees give 30 degrees, 0.5236 radians; the
            // preview is turned back by that and the manager turns forward by the same through its
            // record.
            const double a = (angle - startAngle) * kPi / 180.0;
            if (std::fabs(a) > kEpsilon) {
                m->applyRotate(models, rotationCenter, rotationAxis, -a);
                m->slotTransformerRotate(models, rotationCenter, rotationAxis, a);
            }
        } else if (type == 4) {
            if ((size - startSize).sqrLength() > kEpsilon) {
                Vec3 back(1.0, 1.0, 1.0);
                Vec3 forth(1.0, 1.0, 1.0);
                // back undoes and forth redoes each axis's change in size; 20 to 30 gives back
                // 0.667 and forth 1.5.
                for (int i = 0; i < 3; ++i) {
                    // A flat side keeps its (zero) size.
                    if (size.raw(i) > kEpsilon && startSize.raw(i) > kEpsilon) {
                        back.raw(i) = startSize.raw(i) / size.raw(i);
                        forth.raw(i) = size.raw(i) / startSize.raw(i);
                    }
                }
                m->applyScale(models, fixedPoint, back);
                m->slotTransformerScale(models, fixedPoint, forth);
            }
        } else {
            const Vec3 d = distance - startDistance;
            if (d.sqrLength() > kEpsilon) {
                m->applyMove(models, -d);
                m->slotTransformerMove(models, d);
            }
        }
        m->updateTransformerElements();
    }
    pending = false;
    hide();
}

void BasicOperationWidget::slotCancel()
{
    takeFocus();
    OperationManager* m = manager();
    // Takes the preview back with no record: rotation by the negated total angle, scale by start
    // ratio over current ratio, move by the negated distance.
    if (m && pending) {
        if (type == 3) {
            m->applyRotate(models, rotationCenter, rotationAxis,
                           (angle - startAngle) * (-kPi) / 180.0);
        } else if (type == 4) {
            Vec3 back(1.0, 1.0, 1.0);
            for (int i = 0; i < 3; ++i) {
                // From ratio 1.5 back to 1 scales by 0.667; a ratio at or near zero keeps factor 1
                // on that axis.
                if (ratio.raw(i) > kEpsilon)
                    back.raw(i) = startRatio.raw(i) / ratio.raw(i);
            }
            m->applyScale(models, fixedPoint, back);
        } else {
            m->applyMove(models, -(distance - startDistance));
        }
    }
    if (m)
        m->updateTransformerElements();
    pending = false;
    hide();
}

void BasicOperationWidget::slotHide()
{
    // Hiding through the manager's signals records a pending preview rather than leaving it
    // pending.
    if (pending)
        slotFinish();
    hide();
}
