/*
 * Drives a busy overlay through a queue of steps and, while blocking, swallows user input for the
 * whole application. Each public call enqueues a step with an optional delay. runSteps runs
 * undelayed steps at once and waits on m_stepTimer for the first delayed one, so steps keep the
 * order of the calls. success and error show a mark that m_markTimer hides after markDisplayMs,
 * and dismiss hides the overlay and unblocks when its turn comes. The overlay covers the active
 * modal widget, or else the host's window.
 */
#include "widgets/loading.h"

#include "ui_text.h"
#include "widgets/loading_overlay.h"

#include <QApplication>
#include <QEvent>

namespace {

// Only these input events are swallowed. Paint, timer and other events still pass, so the overlay
// keeps drawing.
bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

Loading::Loading(QWidget *host, QObject *parent) : QObject(parent), m_host(host) {
    m_stepTimer.setSingleShot(true);
    // runSteps has already cleared this step's delay, so it runs at once and the rest of the queue
    // resumes.
    connect(&m_stepTimer, &QTimer::timeout, this, [this] {
        if (m_steps.empty())
            return;
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step.run();
        runSteps();
    });
    m_markTimer.setSingleShot(true);
    m_markTimer.setInterval(markDisplayMs);
    // A mark that times out also ends blocking, not just the overlay.
    connect(&m_markTimer, &QTimer::timeout, this, [this] {
        hideNow();
        setBlocking(false);
    });
}

Loading::~Loading() {
    // Removes the application-wide event filter before this object goes away.
    setBlocking(false);
    delete m_overlay.data();
}

QString Loading::defaultText() {
    return tr_(QStringLiteral("Loading..."));
}

void Loading::show(const QString &text, int delayMs) {
    // Input is blocked at once, before any delay has passed. For example, show with 500 ms blocks
    // input now and shows the overlay 500 ms later.
    setBlocking(true);
    enqueue(delayMs, [this, text] {
        // Blocking is set again because an earlier mark timeout or dismiss may have cleared it
        // while this step waited.
        setBlocking(true);
        present(static_cast<int>(LoadingOverlay::Mark::Busy), text.isEmpty() ? defaultText() : text);
    });
}

void Loading::success(const QString &text, int delayMs) {
    // success never sets blocking itself, and an empty text is passed on as it is.
    enqueue(delayMs, [this, text] {
        present(static_cast<int>(LoadingOverlay::Mark::Success), text);
        m_markTimer.start();
    });
}

void Loading::error(const QString &text) {
    enqueue(0, [this, text] {
        present(static_cast<int>(LoadingOverlay::Mark::Error), text);
        m_markTimer.start();
    });
}

void Loading::dismiss(int delayMs, std::function<void()> done) {
    enqueue(delayMs, [this, done = std::move(done)] {
        hideNow();
        setBlocking(false);
        emit dismissed();
        if (done)
            done();
    });
}

bool Loading::isOverlayVisible() const {
    return m_overlay && m_overlay->isVisible();
}

void Loading::enqueue(int delayMs, std::function<void()> run) {
    // A negative delay is clamped to 0.
    m_steps.push_back({qMax(0, delayMs), std::move(run)});
    // While the timer runs, the new step waits behind the delayed one.
    if (!m_stepTimer.isActive())
        runSteps();
}

void Loading::runSteps() {
    // Steps without delay run at once; the first delayed one waits on the timer and resumes the queue.
    while (!m_steps.empty() && !m_stepTimer.isActive()) {
        if (m_steps.front().delayMs > 0) {
            m_stepTimer.start(m_steps.front().delayMs);
            // The delay is cleared so the step counts as due once the timer fires.
            m_steps.front().delayMs = 0;
            return;
        }
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step.run();
    }
}

QWidget *Loading::coverTarget() const {
    // The modal widget comes first so a dialog open over the window is covered as well.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return m_host ? m_host->window() : nullptr;
}

void Loading::present(int mark, const QString &text) {
    // Stops a pending mark hide so it cannot hide the new presentation.
    m_markTimer.stop();
    QWidget *target = coverTarget();
    if (!target)
        return;
    // The overlay is created once on the first target; coverParent then moves it onto whichever
    // target is current.
    if (!m_overlay)
        m_overlay = new LoadingOverlay(target);
    m_overlay->coverParent(target);
    m_overlay->present(static_cast<LoadingOverlay::Mark>(mark), text);
    m_overlay->show();
    m_overlay->raise();
}

void Loading::hideNow() {
    m_markTimer.stop();
    if (m_overlay)
        m_overlay->hide();
}

void Loading::setBlocking(bool blocking) {
    // This guard keeps the filter from being installed or removed twice.
    if (blocking == m_blocking)
        return;
    m_blocking = blocking;
    if (blocking)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool Loading::eventFilter(QObject *watched, QEvent *event) {
    if (m_blocking && isUserInput(event->type())) {
        // The event is accepted and consumed, so no widget receives it.
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
