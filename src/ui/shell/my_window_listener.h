#pragma once

// The window's close behaviour, apart from any widget: the close button minimizes a shown window,
// and only a close request that arrives while the window is minimized ends the program.
class MyWindowListener {
public:
    enum class CloseAction { Minimize, EndProgram };

    bool minimized() const { return m_minimized; }

    void onWindowMinimize() { m_minimized = true; }
    void onWindowRestore() { m_minimized = false; }
    CloseAction onWindowClose() const { return m_minimized ? CloseAction::EndProgram : CloseAction::Minimize; }

private:
    bool m_minimized = false;
};
