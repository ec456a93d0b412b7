// A person at the private X server, for tests that run windows in the test's
// own process: a list of steps, each waiting until the windows are as it
// expects and then acting through real input (xdotool). The steps run on the
// windows' own thread, between messages, from a thread timer, so they may
// look at the windows freely while a modal loop runs.
#pragma once

#include "display/XServer.h"

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace xtest {

class Person {
public:
    using Ready = std::function<bool()>;
    using Act = std::function<void()>;

    explicit Person(const XServer& x) : server(x) {}
    ~Person() { Stop(); }
    Person(const Person&) = delete;
    Person& operator=(const Person&) = delete;

    Person& Then(Ready ready, Act act) {
        steps.push_back({std::move(ready), std::move(act)});
        return *this;
    }
    Person& Do(Act act) {
        return Then([] { return true; }, std::move(act));
    }

    void Start() {
        current = this;
        next = 0;
        waitingSince = std::chrono::steady_clock::now();
        timer = SetTimer(nullptr, 0, kTick, &Person::Tick);
    }
    void Stop() {
        if (timer != 0) {
            KillTimer(nullptr, timer);
            timer = 0;
        }
        if (current == this) {
            current = nullptr;
        }
    }
    // What else to close when a step waits in vain (the active window and
    // its owners are ended as dialogs in any case).
    Person& OnStuck(Act act) {
        rescue = std::move(act);
        return *this;
    }
    bool Finished() const { return next == steps.size(); }
    // Which step waited in vain, when one did.
    const std::string& Stuck() const { return stuck; }

    // Input, as a person makes it.
    void Click(POINT p, int button = 1) const {
        server.Xdotool("mousemove " + Xy(p) + " click " + std::to_string(button));
    }
    void DoubleClick(POINT p) const {
        server.Xdotool("mousemove " + Xy(p) + " click --repeat 2 --delay 60 1");
    }
    void Type(const std::string& text) const { server.Xdotool("type --delay 15 '" + text + "'"); }
    void Key(const std::string& keys) const { server.Xdotool("key " + keys); }
    void KeyDown(const std::string& key) const { server.Xdotool("keydown " + key); }
    void KeyUp(const std::string& key) const { server.Xdotool("keyup " + key); }
    // Notches of the wheel, away from the person when positive.
    void Wheel(POINT p, int notches) const {
        const int button = notches > 0 ? 4 : 5;
        server.Xdotool("mousemove " + Xy(p) + " click --repeat " +
                       std::to_string(notches > 0 ? notches : -notches) + " --delay 20 " +
                       std::to_string(button));
    }
    void Press(POINT p) const { server.Xdotool("mousemove " + Xy(p) + " mousedown 1"); }
    // Presses and moves at once: a press held still would start stepping.
    void PressAndMove(POINT p, int dx, int dy) const {
        server.Xdotool("mousemove " + Xy(p) + " mousedown 1 mousemove_relative -- " +
                       std::to_string(dx) + " " + std::to_string(dy));
    }
    void Release(int button = 1) const { server.Xdotool("mouseup " + std::to_string(button)); }

    // The centre of a window, on the screen.
    static POINT Centre(HWND window) {
        RECT r;
        GetWindowRect(window, &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

private:
    static constexpr UINT kTick = 15;
    static constexpr auto kPatience = std::chrono::seconds(20);

    static std::string Xy(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        Person* p = current;
        if (p == nullptr || p->Finished()) {
            return;
        }
        Step& s = p->steps[p->next];
        if (s.ready()) {
            ++p->next;
            p->waitingSince = std::chrono::steady_clock::now();
            s.act();
            return;
        }
        if (std::chrono::steady_clock::now() - p->waitingSince > kPatience) {
            // Give up on the windows: close whatever is open so the test ends.
            p->stuck = "step " + std::to_string(p->next + 1) + " of " +
                       std::to_string(p->steps.size()) + " never became ready";
            p->next = p->steps.size();
            p->Rescue();
        }
    }

    void Rescue() {
        Stop();
        for (HWND h = GetActiveWindow(); h != nullptr; h = GetParent(h)) {
            EndDialog(h, -2);
        }
        if (rescue) {
            rescue();
        }
    }

    struct Step {
        Ready ready;
        Act act;
    };
    const XServer& server;
    std::vector<Step> steps;
    size_t next = 0;
    std::chrono::steady_clock::time_point waitingSince;
    std::string stuck;
    Act rescue;
    UINT_PTR timer = 0;
    static inline Person* current = nullptr;
};

} // namespace xtest
