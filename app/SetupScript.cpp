/*
 * Reads a setup script and plays it in a filter's setup dialog. ParseSetupSteps splits each line
 * into words and has ParseStep check them, so a bad line is refused at parsing and not halfway
 * through a dialog. RunSetupSteps installs its callbacks first and then opens the dialog with
 * ShowControl. Each call of the automation callback plays at most one step, and what a typed or
 * dragged entry became is read on the following call. KeepPlacedTracks and DescribeSetupEnd
 * compare the filter's scene entry from before the dialog with the one after it.
 */
#include "app/SetupScript.h"

#include "app/FrameTime.h"
#include "app/TextParsers.h"
#include "app/TimecodeRecord.h"

#include "filter/TimecodeIdentity.h"
#include "ui/resource.h"

#include <tempohost/Control.h>
#include <tempohost/CustomControls.h>
#include <tempohost/Hold.h>
#include <tempohost/Interface.h>
#include <tempohost/TrackViewNode.h>

#include <tempowin/automation.h>
#include <tempowin/comdlg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace tempomark {

namespace {

using Kind = SetupStep::Kind;

// A field and its spinner share one word here and in kSpinners. FieldName and SpinnerOf go from
// one to the other by that word, so a word changed in one table must change in both. The prefix is
// plain text and has no spinner.
const std::map<std::string, int> kFields = {
    {"hours", IDC_HOURS_EDIT},
    {"minutes", IDC_MINUTES_EDIT},
    {"seconds", IDC_SECONDS_EDIT},
    {"frames", IDC_FRAMES_EDIT},
    {"fps", IDC_FPS_EDIT},
    {"prefix", IDC_PREFIX_EDIT},
    {"x", IDC_X_EDIT},
    {"y", IDC_Y_EDIT},
    {"size", IDC_SIZE_EDIT},
    {"value", IDC_VALUE_EDIT},
};
const std::map<std::string, int> kSpinners = {
    {"hours", IDC_HOURS_SPIN},   {"minutes", IDC_MINUTES_SPIN}, {"seconds", IDC_SECONDS_SPIN},
    {"frames", IDC_FRAMES_SPIN}, {"fps", IDC_FPS_SPIN},         {"x", IDC_X_SPIN},
    {"y", IDC_Y_SPIN},           {"size", IDC_SIZE_SPIN},       {"value", IDC_VALUE_SPIN},
};
// Two words may name one item: back and background are the same swatch, and in kBoxes box and
// background are the same check box. The verb picks the table, so "value" can be a field, a
// spinner or a box.
const std::map<std::string, int> kSwatches = {
    {"text", IDC_TEXT_SWATCH}, {"back", IDC_BACK_SWATCH}, {"background", IDC_BACK_SWATCH}};
const std::map<std::string, int> kBoxes = {
    {"box", IDC_USE_BACKGROUND}, {"background", IDC_USE_BACKGROUND}, {"value", IDC_SHOW_VALUE}};

// Lists the words in the map's sorted order, for messages: kSwatches gives "back, background,
// text".
std::string Names(const std::map<std::string, int>& table) {
    std::string out;
    for (const auto& [name, id] : table) {
        out += (out.empty() ? "" : ", ") + name;
    }
    return out;
}

// Words split at spaces; double quotes keep spaces, and \" and \\ stand for
// themselves inside them.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        // Tested only while no word has been read, so "color text #FF0000" keeps its third word
        // while "# note" gives no words at all.
        if (line[i] == '#' && words.empty()) {
            break; // a comment line (colours begin with '#' too)
        }
        std::string word;
        // A quote opens only at the start of a word: ab"c d" splits into ab"c and d". After the
        // closing quote the word ends at once, so "a"b gives the two words a and b.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                // A backslash before any other character stays as it is, so "C:\x" keeps its
                // backslash while "a\"b" becomes a"b.
                if (line[i] == '\\' && i + 1 < line.size() &&
                    (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    word.push_back(line[i + 1]);
                    i += 2;
                } else if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    word.push_back(line[i++]);
                }
            }
            // The line ran out inside the quotes. The words read so far stay in the vector, so a
            // caller must not use them after a false return.
            if (!closed) {
                error = "a quote is not closed";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                word.push_back(line[i++]);
            }
        }
        // An empty pair of quotes pushes an empty word. It counts as a word, so set prefix "" has
        // its three words and types an empty text.
        words.push_back(word);
    }
    return true;
}

// Exact, case-sensitive match. On failure id keeps its old value and the message lists the words
// the table takes.
bool Lookup(const std::map<std::string, int>& table, const std::string& name, const char* what,
            int& id, std::string& error) {
    const auto it = table.find(name);
    if (it == table.end()) {
        error = std::string(what) + " \"" + name + "\" is none of " + Names(table);
        return false;
    }
    id = it->second;
    return true;
}

// Reads what follows the verb font: a face and then options in any order. Where an option is
// repeated, the later one wins. Options not given stay unset in the step, and ApplyFont then
// leaves those parts of the dialog's font alone.
bool ParseFontWords(const std::vector<std::string>& w, SetupStep& s, std::string& error) {
    // Only the two-word form cancels. Quotes are gone by now, so font "cancel" cancels too, while
    // "font cancel bold" asks for a face of that name.
    if (w.size() == 2 && w[1] == "cancel") {
        s.accept = false;
        return true;
    }
    // LF_FACESIZE is 32 and counts the closing null, so 31 characters are the most that fit.
    // ApplyFont copies the face without a check of its own and relies on this one.
    if (w.size() < 2 || w[1].empty() || w[1].size() >= LF_FACESIZE) {
        error = "font takes a face of 1 to 31 characters (quoted when it has spaces), or cancel";
        return false;
    }
    s.text = w[1];
    for (size_t i = 2; i < w.size(); ++i) {
        // Without '=' the key is the whole word and the value is empty: "italic" gives key italic
        // and no value, "height=-24" gives height and -24.
        const size_t eq = w[i].find('=');
        const std::string key = w[i].substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
        long long v;
        LONG weight;
        // A bare italic, underline or strikeout leaves this true and so means on. With =off the
        // option is set to false, which differs from an option not given at all.
        bool on = true;
        // A known key with a bad value fails its whole condition and falls through to the message
        // at the end, as an unknown key does.
        if (key == "height" && ParseInteger(value, -100000, 100000, v)) {
            s.height = int32_t(v);
        } else if (key == "weight" && ParseWeight(value, weight)) {
            s.weight = int32_t(weight);
        } else if (key == "bold" && eq == std::string::npos) {
            s.weight = FW_BOLD;
        } else if ((key == "italic" || key == "underline" || key == "strikeout") &&
                   (eq == std::string::npos || ParseOnOff(value, on))) {
            (key == "italic" ? s.italic : key == "underline" ? s.underline : s.strikeOut) = on;
        } else if (key == "charset" && ParseInteger(value, 0, 255, v)) {
            s.charSet = int(v);
        } else {
            error = "font: \"" + w[i] +
                    "\" is not height=N, weight=N (or a name such as bold), bold, italic, "
                    "underline, strikeout (each with =on or =off) or charset=N";
            return false;
        }
    }
    return true;
}

// Turns one line's words into a step. It needs at least one word, since w[0] is read unchecked;
// ParseSetupSteps skips empty lines before calling. On failure the step may be partly filled and
// must be dropped.
bool ParseStep(const std::vector<std::string>& w, SetupStep& s, std::string& error) {
    const std::string& verb = w[0];
    // Bounds on the number of words, the verb included. It has to stand first in each condition,
    // because the lookups after it read w[1] and the code below them reads w[2].
    const auto count = [&](size_t lo, size_t hi, const char* usage) {
        if (w.size() < lo || w.size() > hi) {
            error = verb + " takes " + usage;
            return false;
        }
        return true;
    };
    long long v;
    if (verb == "set") {
        s.kind = Kind::Set;
        if (!count(3, 3, "a field and a text: set FIELD TEXT (quote a text with spaces)") ||
            !Lookup(kFields, w[1], "field", s.control, error)) {
            return false;
        }
        s.text = w[2];
        return true;
    }
    if (verb == "drag") {
        s.kind = Kind::Drag;
        if (!count(3, 4, "a spinner and its steps: drag SPINNER STEPS [cancel]") ||
            !Lookup(kSpinners, w[1], "spinner", s.control, error)) {
            return false;
        }
        if (!ParseInteger(w[2], -30000, 30000, v) || v == 0) {
            // A press without a move would be a click on an arrow, not a drag.
            error = "drag takes 1 to 30000 steps up, or -1 to -30000 down, not \"" + w[2] + "\"";
            return false;
        }
        s.number = int(v);
        if (w.size() == 4 && w[3] != "cancel") {
            error = "drag ends with cancel or nothing, not \"" + w[3] + "\"";
            return false;
        }
        // A fourth word can only be "cancel" by now, so three words mean the drag is kept and four
        // that it is given up.
        s.accept = w.size() == 3;
        return true;
    }
    if (verb == "color" || verb == "colour") {
        s.kind = Kind::Color;
        if (!count(3, 4, "a swatch and a colour: color text|back #RRGGBB|R,G,B [cancel]") ||
            !Lookup(kSwatches, w[1], "swatch", s.control, error)) {
            return false;
        }
        PackedRGB packed = 0;
        // ParseColor writes its own message, so none is made here. A colour as R,G,B must have no
        // spaces, or be quoted, to arrive as one word.
        if (!ParseColor(w[2], packed, error)) {
            return false;
        }
        s.color = packed;
        if (w.size() == 4 && w[3] != "cancel") {
            error = "color ends with cancel or nothing, not \"" + w[3] + "\"";
            return false;
        }
        s.accept = w.size() == 3;
        return true;
    }
    if (verb == "font") {
        s.kind = Kind::Font;
        s.control = IDC_CHOOSE_FONT;
        return ParseFontWords(w, s, error);
    }
    if (verb == "tick") {
        s.kind = Kind::Tick;
        if (!count(2, 3, "a box and on, off or nothing (to toggle): tick box|value [on|off]") ||
            !Lookup(kBoxes, w[1], "box", s.control, error)) {
            return false;
        }
        bool on = false;
        if (w.size() == 3 && !ParseOnOff(w[2], on)) {
            error = "tick takes on or off, not \"" + w[2] + "\"";
            return false;
        }
        // Nothing after the box gives -1, which clicks whatever the state is; on and off give 1
        // and 0, which click only if the box differs.
        s.tick = w.size() == 3 ? (on ? 1 : 0) : -1;
        return true;
    }
    if (verb == "frame") {
        s.kind = Kind::Frame;
        if (!count(2, 2, "a frame number: frame N") ||
            !ParseInteger(w[1], -kFrameNumberLimit, kFrameNumberLimit, v)) {
            error = "frame takes a frame number";
            return false;
        }
        s.number = int(v);
        return true;
    }
    if (verb == "animate") {
        s.kind = Kind::Animate;
        bool on = false;
        if (!count(2, 2, "on or off: animate on|off") || !ParseOnOff(w[1], on)) {
            error = "animate takes on or off";
            return false;
        }
        // accept carries the on or off of this step; it has nothing to do with a cancel here.
        s.accept = on;
        return true;
    }
    if (verb == "ok" || verb == "cancel") {
        s.kind = verb == "ok" ? Kind::Ok : Kind::Cancel;
        // The button's id doubles as the step's control, and RunSetupSteps passes it straight to
        // its close function.
        s.control = verb == "ok" ? IDOK : IDCANCEL;
        return count(1, 1, "nothing");
    }
    error = "\"" + verb +
            "\" is no step; the steps are set, drag, color, font, tick, frame, animate, ok "
            "and cancel";
    return false;
}

// Keys that animate mode makes run linear to the next, as `scene set` and
// `scene key` make them.
void KeyLinearly(ImageFilter& filter) {
    // A filter without a node makes the loop end before its first turn. Controllers that offer no
    // key interface are passed over.
    HostTrackViewNode* node = GetHostTrackViewNode(filter.Node());
    for (int i = 0; node != nullptr && i < node->NumItems(); ++i) {
        if (KeyframeControl* k = GetKeyframeControl(node->GetControllerByIndex(i))) {
            k->SetDefaultInterpolation(KeyInterpolation::Linear);
        }
    }
}

// The plain settings among the fields: what Cancel puts back.
bool IsPlainField(int control) {
    // X, Y, size and value are absent, so a set or drag of them is not listed in plainEdits.
    // DescribeSetupEnd finds edits kept in tracks by comparing the tracks instead.
    return control == IDC_HOURS_EDIT || control == IDC_MINUTES_EDIT ||
           control == IDC_SECONDS_EDIT || control == IDC_FRAMES_EDIT || control == IDC_FPS_EDIT ||
           control == IDC_PREFIX_EDIT || control == IDC_HOURS_SPIN || control == IDC_MINUTES_SPIN ||
           control == IDC_SECONDS_SPIN || control == IDC_FRAMES_SPIN || control == IDC_FPS_SPIN;
}

// Goes from an item's id back to its script word, for an edit box or its spinner alike. Items in
// neither table, such as the swatches, give "?".
std::string FieldName(int control) {
    for (const auto* table : {&kFields, &kSpinners}) {
        for (const auto& [name, id] : *table) {
            if (id == control) {
                return name;
            }
        }
    }
    return "?";
}

// The spinner a set or drag step reaches (a field's own spinner), or null.
HWND SpinnerOf(HWND dialog, const SetupStep& s) {
    // Goes by way of the shared word: "set hours" holds the edit box's id, which gives "hours" and
    // from there the spinner's id. A drag step comes back to its own spinner. The prefix finds
    // none and gives null.
    const std::string name = FieldName(s.control);
    const auto it = kSpinners.find(name);
    return it == kSpinners.end() ? nullptr : GetDlgItem(dialog, it->second);
}

// Gives 0 when there is no spinner to read. That happens for the prefix, where CheckEntry returns
// before it uses the value.
double SpinnerValue(HWND dialog, const SetupStep& s) {
    SpinnerState state{};
    HWND spinner = SpinnerOf(dialog, s);
    return spinner != nullptr && GetSpinnerState(spinner, &state) ? state.value : 0.0;
}

// Fractional values print without trailing zeros (2.50 as "2.5"), whole ones without decimals.
std::string Shown(double v, bool fractional) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fractional ? "%g" : "%.0f", v);
    return buf;
}

// Whether the dialog took the step's entry as given; a warning naming the
// step when it kept it within its limits, rounded it, or ignored it.
void CheckEntry(HWND dialog, const SetupStep& s, double before,
                std::vector<std::string>& warnings) {
    const std::string where = "step on line " + std::to_string(s.line) + " (" + s.words + "): ";
    // The prefix has no number to compare, so the text in the field must match the step's text
    // exactly.
    if (s.control == IDC_PREFIX_EDIT) {
        char text[512] = {};
        GetWindowTextA(GetDlgItem(dialog, s.control), text, sizeof text);
        if (s.text != text) {
            warnings.push_back(where + "the prefix field holds \"" + Printable(text) +
                               "\", not what was typed");
        }
        return;
    }
    SpinnerState state{};
    HWND spinner = SpinnerOf(dialog, s);
    if (spinner == nullptr || !GetSpinnerState(spinner, &state)) {
        return;
    }
    const bool fractional = state.fractional != FALSE;
    const std::string limits = " (the field takes " + Shown(state.minimum, fractional) + " to " +
                               Shown(state.maximum, fractional) + ")";
    double asked = 0;
    // A drag names steps, not a value, so the value asked for is worked out from the one read
    // before it: 5 steps from 2.0 ask for 2.5 in a fractional field and for 7 in a whole one.
    if (s.kind == SetupStep::Kind::Drag) {
        asked = before + s.number * (fractional ? 0.1 : 1.0);
    } else {
        float typed = 0;
        // Infinity and NaN count as no number too, since they could not be compared with the
        // limits below.
        if (!ParseNumber(s.text, typed) || !std::isfinite(typed)) {
            warnings.push_back(where + "\"" + Printable(s.text) + "\" is not a number: ignored, " +
                               FieldName(s.control) + " stays " + Shown(state.value, fractional));
            return;
        }
        asked = typed;
    }
    // Half a step of the field, so ordinary rounding passes quietly. In a whole field 24.4 held as
    // 24 is off by 0.4 and gives no warning; 24.5 is off by 0.5 whichever way it went, and does.
    const double tolerance = fractional ? 0.05 : 0.5;
    if (std::fabs(asked - state.value) < tolerance) {
        return;
    }
    const bool outside = asked < state.minimum || asked > state.maximum;
    // The value asked for is printed with its fraction even for a whole field, so the message can
    // read "24.5 became 25". The limits are added only when the value lay outside them.
    warnings.push_back(where + FieldName(s.control) + " " + Shown(asked, true) + " became " +
                       Shown(state.value, fractional) +
                       (outside ? limits : std::string(" (the field's own steps)")));
}

void ApplyFont(const SetupStep& s, TempoFontChoice& choice) {
    // Clearing first supplies the closing null, since the copy takes the characters alone. The
    // length was held to 31 by ParseFontWords.
    std::memset(choice.faceName, 0, sizeof choice.faceName);
    std::memcpy(choice.faceName, s.text.data(), s.text.size());
    // These tests ask whether an option was given, not whether it is nonzero: italic=off is given
    // and clears an italic the dialog offered, while a missing italic leaves it.
    if (s.height) {
        choice.height = *s.height;
    }
    if (s.weight) {
        choice.weight = *s.weight;
    }
    if (s.italic) {
        choice.italic = *s.italic ? 1 : 0;
    }
    if (s.underline) {
        choice.underline = *s.underline ? 1 : 0;
    }
    if (s.strikeOut) {
        choice.strikeOut = *s.strikeOut ? 1 : 0;
    }
    if (s.charSet) {
        choice.charSet = BYTE(*s.charSet);
    }
}

} // namespace

// Stops at the first bad line and returns nothing, with the message led by "origin:line: ". A
// script of blank lines and comments is valid and gives an empty list, for which RunSetupSteps
// presses OK at once.
std::optional<std::vector<SetupStep>> ParseSetupSteps(const std::vector<std::string>& lines,
                                                      const std::string& origin,
                                                      std::string& error) {
    std::vector<SetupStep> steps;
    bool ended = false;
    for (size_t n = 0; n < lines.size(); ++n) {
        // Counted over every line, blank ones and comments too, so the number matches what an
        // editor shows.
        const std::string where = origin + ":" + std::to_string(n + 1) + ": ";
        std::vector<std::string> words;
        if (!SplitWords(lines[n], words, error)) {
            error = where + error;
            return std::nullopt;
        }
        if (words.empty()) {
            continue;
        }
        // Tested after blank lines and comments are skipped, so those may still follow ok or
        // cancel.
        if (ended) {
            error = where + "nothing may follow ok or cancel: the dialog has ended";
            return std::nullopt;
        }
        SetupStep s;
        s.line = int(n + 1);
        for (const std::string& w : words) {
            // Joined with single spaces and without quotes: set prefix "A  B" shows in messages as
            // set prefix A  B.
            s.words += (s.words.empty() ? "" : " ") + w;
        }
        if (!ParseStep(words, s, error)) {
            error = where + error;
            return std::nullopt;
        }
        ended = s.kind == Kind::Ok || s.kind == Kind::Cancel;
        steps.push_back(std::move(s));
    }
    return steps;
}

// The callbacks hold references to the locals here and pointers into steps, so steps must not
// change until this returns. A step that cannot be made sets run.error and cancels the dialog.
SetupRun RunSetupSteps(ImageFilter& filter, HWND owner, const std::vector<SetupStep>& steps,
                       const std::function<void(HWND)>& beforeClose) {
    SetupRun run;
    HostInterface* host = GetHostInterface();
    host->SetAnimateMode(false);
    size_t next = 0;
    bool closing = false;
    // Stays set after its step until another font step replaces it, so the font dialog finds its
    // answer whether it asks during the click or later.
    const SetupStep* pendingFont = nullptr;
    // A set or drag step whose outcome is read once the dialog has taken it.
    const SetupStep* pendingCheck = nullptr;
    double valueBefore = 0;
    const auto plainEdit = [&](const std::string& name) {
        // Keeps each name once, at its first place: fps, hours, fps is listed as fps, hours.
        if (std::find(run.plainEdits.begin(), run.plainEdits.end(), name) == run.plainEdits.end()) {
            run.plainEdits.push_back(name);
        }
    };

    // Answers the font dialog in place of a person. False stands for its Cancel, given for "font
    // cancel" and also when no font step has been played.
    tempowin::ScopedFontAnswer fonts([&](const CHOOSEFONTA&, TempoFontChoice& choice) {
        if (pendingFont == nullptr || !pendingFont->accept) {
            return false;
        }
        ApplyFont(*pendingFont, choice);
        return true;
    });

    const auto close = [&](HWND dialog, int id) {
        // Set before the click, so a further call of the automation callback neither plays another
        // step nor clicks twice.
        closing = true;
        if (beforeClose) {
            beforeClose(dialog);
        }
        return TempoClick(GetDlgItem(dialog, id)) != FALSE;
    };
    const auto fail = [&](HWND dialog, const SetupStep& s, const std::string& why) {
        // The message is stored before Cancel is pressed, and a caller must look at run.error
        // first: run.result alone looks like a Cancel the script asked for.
        run.error = "step on line " + std::to_string(s.line) + ": " + why;
        closing = true;
        TempoClick(GetDlgItem(dialog, IDCANCEL));
    };

    tempowin::ScopedAutomation automation([&](HWND dialog, UINT) {
        if (closing) {
            return true; // the click that ends it is on its way
        }
        // Comes before anything else is played, the closing click included. The last entry of a
        // script is therefore still checked while the dialog and its fields exist.
        if (pendingCheck != nullptr) {
            CheckEntry(dialog, *pendingCheck, valueBefore, run.warnings);
            pendingCheck = nullptr;
        }
        // The script ran out without ok or cancel. An empty script comes here on the first call.
        if (next == steps.size()) {
            return close(dialog, IDOK);
        }
        // Moved on before the step is played, so a step is not played twice even if the callback
        // is entered again meanwhile.
        const SetupStep& s = steps[next++];
        // Frame and Animate steps have control 0 and make no use of this item.
        HWND item = GetDlgItem(dialog, s.control);
        switch (s.kind) {
        case Kind::Set:
            // Read before the text goes in. CheckEntry uses it for drags only; for a set it
            // compares the typed number itself.
            valueBefore = SpinnerValue(dialog, s);
            if (!TempoSetEditText(item, s.text.c_str())) {
                fail(dialog, s, "the field cannot be typed into");
            }
            pendingCheck = &s;
            if (IsPlainField(s.control)) {
                plainEdit(FieldName(s.control));
            }
            break;
        case Kind::Drag:
            valueBefore = SpinnerValue(dialog, s);
            if (!TempoSpinnerDrag(item, s.number, s.accept ? TRUE : FALSE)) {
                fail(dialog, s, "the spinner cannot be dragged");
            }
            // A cancelled drag is meant to leave the old value, so comparing it with the steps
            // asked for would warn for nothing.
            pendingCheck = s.accept ? &s : nullptr;
            if (s.accept && IsPlainField(s.control)) {
                plainEdit(FieldName(s.control));
            }
            break;
        case Kind::Color:
            if (!TempoPickSwatchColor(item, s.color, s.accept ? TRUE : FALSE)) {
                fail(dialog, s, "the swatch cannot be picked");
            }
            break;
        case Kind::Font:
            if (s.accept) {
                plainEdit("font");
            }
            pendingFont = &s;
            if (!TempoClick(item)) {
                fail(dialog, s, "\"Choose Font...\" cannot be pressed");
            }
            break;
        case Kind::Tick: {
            const bool ticked = IsDlgButtonChecked(dialog, s.control) == BST_CHECKED;
            // Clicks only when the state must change: on for a ticked box does nothing, off clicks
            // it, and -1 clicks either way. A click, unlike setting the check mark directly, is
            // something the dialog hears of.
            if ((s.tick == -1 || ticked != (s.tick == 1)) && !TempoClick(item)) {
                fail(dialog, s, "the box cannot be clicked");
            }
            plainEdit(s.control == IDC_SHOW_VALUE ? "value mode" : "background box");
            break;
        }
        case Kind::Animate:
            host->SetAnimateMode(s.accept);
            if (s.accept) {
                KeyLinearly(filter);
            }
            break;
        case Kind::Frame: {
            // Empty when the frame has no time in the host's ticks at this rate. CheckFramesFit
            // then words the reason, and the host's time stays where it was.
            const std::optional<TimeValue> t = FrameTicks(host->GetFrameRate(), s.number);
            if (!t) {
                fail(dialog, s, CheckFramesFit(host->GetFrameRate(), {s.number}));
                break;
            }
            host->SetTime(*t);
            run.movedTime = true;
            run.frame = s.number;
            break;
        }
        case Kind::Ok:
        case Kind::Cancel:
            if (!close(dialog, s.control)) {
                return false; // the dialog manager closes it as the close box would
            }
            break;
        }
        return true;
    });
    // The steps are played inside this call, so both scoped callbacks above must be in place
    // before it and live until it returns.
    run.result = filter.ShowControl(owner);
    host->SetAnimateMode(false);
    // What the dialog left open is the host's to close.
    theHostHold.AcceptAll("Parameter Change");
    return run;
}

// Changes after in place. A track is put back only if it is placed by the host, existed before and
// differs now; a track that is new in after is left as it is.
std::vector<std::string> KeepPlacedTracks(const SceneFilter& before, SceneFilter& after) {
    std::vector<std::string> kept;
    for (SceneTrack& t : after.tracks) {
        const TrackId id(t.idFirst, t.idSecond);
        const bool placed = ((id == kTrackX || id == kTrackY) && !after.placement.anchor.empty()) ||
                            (id == kTrackSize && after.placement.sizePercent);
        const auto was =
            std::find_if(before.tracks.begin(), before.tracks.end(), [&](const SceneTrack& b) {
                // Both halves of the id must match; the name is used only for the returned list.
                return b.idFirst == t.idFirst && b.idSecond == t.idSecond;
            });
        if (placed && was != before.tracks.end() && !(*was == t)) {
            t = *was;
            kept.push_back(t.name);
        }
    }
    // The record's working copies of them too (and the font height the size sets).
    auto was = ReadRecord(before.config);
    auto is = ReadRecord(after.config);
    // Runs only if a track was put back and both records can be read. The record must agree with
    // the tracks: if X went from 10 to 25 under an anchor, the track returns to 10 and posX with
    // it.
    if (was && is && !kept.empty()) {
        if (!after.placement.anchor.empty()) {
            is->posX = was->posX;
            is->posY = was->posY;
        }
        if (after.placement.sizePercent) {
            is->fontSize = was->fontSize;
            is->logFont.lfHeight = was->logFont.lfHeight;
        }
        after.config = RecordBytes(*is);
    }
    return kept;
}

// A result other than 1 takes the Cancel wording. Cancel leaves tracks as edited, so they are
// found by comparing before and after, while the plain settings come from the list the run
// collected.
std::string DescribeSetupEnd(const SetupRun& run, const SceneFilter& before,
                             const SceneFilter& after) {
    if (run.result == 1) {
        return "Setup closed with OK: the edits are kept";
    }
    std::string kept;
    for (const SceneTrack& t : after.tracks) {
        const auto was =
            std::find_if(before.tracks.begin(), before.tracks.end(), [&](const SceneTrack& b) {
                return b.idFirst == t.idFirst && b.idSecond == t.idSecond;
            });
        // A track that did not exist before counts as edited, since the dialog's run is what added
        // it.
        if (was == before.tracks.end() || !(*was == t)) {
            kept += (kept.empty() ? "" : ", ") + t.name;
        }
    }
    std::string back;
    for (const std::string& name : run.plainEdits) {
        back += (back.empty() ? "" : ", ") + name;
    }
    return "Setup closed with Cancel: " +
           (kept.empty() ? std::string("no track was edited")
                         : "kept the edits in the tracks " + kept +
                               " (Cancel keeps what the dialog wrote into tracks)") +
           "; " +
           (back.empty() ? std::string("no plain setting to put back")
                         : "put back " + back + " as they were");
}

} // namespace tempomark
