#pragma once

#include <functional>

namespace q5::platform {

// For tests of windows that open a modal window of the kind `Window`: while
// an object lives, the window's run shows the real window (so it can be
// found and told keys) but runs no modal loop; the script is called with the
// shown window and its answer is the result (`Window::Cancel` without a
// script). Objects nest; the newest answers.
template <class Window> class ScriptedRun
{
public:
    using Script = std::function<int(Window& window)>;

    explicit ScriptedRun(Script script) : m_script(std::move(script)), m_previous(s_active)
    {
        s_active = this;
    }
    ~ScriptedRun() { s_active = m_previous; }
    ScriptedRun(const ScriptedRun&) = delete;
    ScriptedRun& operator=(const ScriptedRun&) = delete;

    int runs() const { return m_runs; }
    static ScriptedRun* Active() { return s_active; }

    int Answer(Window& window)
    {
        ++m_runs;
        return m_script ? m_script(window) : Window::Cancel;
    }

private:
    inline static ScriptedRun* s_active = nullptr;

    Script m_script;
    int m_runs = 0;
    ScriptedRun* m_previous;
};

} // namespace q5::platform
