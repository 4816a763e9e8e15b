#pragma once

#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class QLabel;
class QVBoxLayout;
class SheetCloseButton;

// Size limits an opener gives its sheet; the sheet takes its content's preferred size within them.
struct SheetBounds {
    QSize minimum{360, 240};
    QSize maximum{760, 720};
};

// The modal frame every operation sheet opens in: a centred dialog when the window is at least
// 768 wide, otherwise a sheet sliding up from the bottom edge. A header carries the title and the
// round close button; the window behind is dimmed while the sheet is open.
class SheetFrame : public QDialog {
    Q_OBJECT

public:
    enum class Presentation { Dialog, BottomSheet };
    static constexpr int dialogMinimumWindowWidth = 768;
    static constexpr int transitionMs = 300;

    static Presentation presentationFor(int windowWidth);

    // `window` is the widget whose window the sheet opens over; `titleKey` is a translation key.
    // The frame takes ownership of `content`.
    SheetFrame(QWidget *window, const QString &titleKey, QWidget *content, const SheetBounds &bounds = {});
    ~SheetFrame() override;

    // What the close button (and Escape) runs; without one they close the sheet.
    void setCloseAction(std::function<void()> action) { m_closeAction = std::move(action); }
    void setCloseButtonVisible(bool visible);

    // Shows the sheet over its window, placed and animated for the window's width at this moment.
    void present();
    // Closes the sheet without running the close action.
    void closeSheet();

    Presentation presentation() const { return m_presentation; }
    QWidget *content() const { return m_content; }
    void setTitleKey(const QString &titleKey);

    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect targetGeometry() const;
    void retranslate();
    void showScrim();

    QPointer<QWidget> m_window;
    QWidget *m_content = nullptr;
    QLabel *m_title = nullptr;
    SheetCloseButton *m_closeButton = nullptr;
    QString m_titleKey;
    SheetBounds m_bounds;
    Presentation m_presentation = Presentation::Dialog;
    std::function<void()> m_closeAction;
    QPointer<QWidget> m_scrim;
};
