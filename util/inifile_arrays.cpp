// The list readers of module inifile: comma-separated values into fixed-size and sized arrays.
#include "util/inifile.h"

#include "util/fortran_format.h"
#include "util/inifile_text.h"
#include "util/stringfunctions.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <iostream>
#include <new>

namespace velkor {
namespace {

using inifile_text::errormessage;
using inifile_text::has;
using inifile_text::trim;
using inifile_text::trim_left;
using inifile_text::trim_right;

// The list readers read their elements as texts with this default: an element that still holds it
// afterwards was not given and keeps the caller's default.
constexpr std::string_view absent = "***";

// The longest list text the illegal-array report names (the report has always shown this figure; lists
// themselves are not cut).
constexpr std::int32_t list_text_length = 100000;

// Sets the text only when the current error text is blank (trailing blanks ignored), so a refusal
// never overwrites an earlier message.
void note_if_blank(std::string_view text) {
    if (trim_right(errormessage()).empty()) errormessage() = text;
}

// The text between the first "{" and the first "}"; empty when "}" comes first. Both must be present.
std::string_view between_braces(std::string_view text) {
    const std::size_t open = text.find('{');
    const std::size_t close = text.find('}');
    // Assumes both braces are present. For "{1,2}": open 0, close 4, so the result is substr(1, 3)
    // = "1,2". When "}" comes before "{" the result is empty.
    return close < open ? std::string_view{} : text.substr(open + 1, close - open - 1);
}

// Builds the "Section: ..., key: ..." prefix for warnings, with trailing blanks cut from both
// names.
std::string where(std::string_view section, std::string_view key) {
    return "Section: " + std::string(trim_right(section)) + ", key: " + std::string(trim_right(key));
}

// A fixed-size numeric or logical list: the element texts through inifile_readstringarray, each given
// one converted, the others left at `def`. `found` and `error` are those of the text read.
template <class T, class Convert>
void read_fixed(const IniFile& ini, std::string_view section, std::string_view key, T def, std::span<T> values,
                bool* found, int* error, std::string_view refusal, Convert convert) {
    // Every element gets `def` first, so elements the list does not give keep it. On refusal they
    // are zeroed instead, and `found` and `error` are left as they were.
    std::fill(values.begin(), values.end(), def);
    if (error != nullptr && *error > 0) {
        std::fill(values.begin(), values.end(), T{});
        note_if_blank(refusal);
        return;
    }
    // The text array has the caller's length, so the string reader's size check compares the list
    // with the caller's array.
    std::vector<std::string> texts(values.size());
    bool local_found = false;
    int local_error = 0;
    // Slots the list does not fill keep "***". Any text that begins with "***", even one written
    // in the file, counts as not given and keeps `def`.
    inifile_readstringarray(ini, section, key, absent, texts, &local_found, &local_error);
    if (found != nullptr) *found = local_found;
    // The caller's `error` becomes the string reader's result, 0 or -1, so a -1 that came in is
    // cleared when this list gives no warning.
    if (error != nullptr) *error = local_error;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!texts[i].starts_with(absent)) values[i] = convert(texts[i], def);
    }
}

// A two-dimensional list: the one-dimensional list of rows x columns elements, stored row by row.
template <class T, class Convert>
void read_fixed2(const IniFile& ini, std::string_view section, std::string_view key, T def, std::span<T> values,
                 std::size_t rows, std::size_t columns, bool* found, int* error, std::string_view refusal2,
                 std::string_view refusal, Convert convert) {
    assert(values.size() == rows * columns);
    // Only the first rows x columns elements are read. The list is compared with rows x columns.
    // For rows 2 and columns 3 the list needs 6 elements, and element 5 goes to values[1 * 3 + 2].
    values = values.first(std::min(values.size(), rows * columns));
    // Checked here, so the 2-D refusal text is noted rather than the 1-D one.
    if (error != nullptr && *error > 0) {
        std::fill(values.begin(), values.end(), T{});
        note_if_blank(refusal2);
        return;
    }
    read_fixed(ini, section, key, def, values, found, error, refusal, convert);
}

// A sized numeric or logical list: the element texts through inifile_readstringarrayptr, each given one
// converted, the others `def`; one element holding `def` when the key is missing or the list is illegal.
template <class T, class Convert>
void read_sizing(const IniFile& ini, std::string_view section, std::string_view key, T def,
                 std::vector<T>& values, int* error, bool* found, std::string_view allocation_line,
                 Convert convert) {
    // Unlike the fixed-size readers, this also stops on -1, and `values` is left untouched.
    if (error != nullptr && *error != 0) return;
    try {
        // Holds one `def` before the read, so an illegal list or a missing key leaves exactly this
        // one element.
        values.assign(1, def);
        std::vector<std::string> texts;
        int local_error = 0;
        // A local error is used so the read can still be judged when the caller passes no `error`.
        inifile_readstringarrayptr(ini, section, key, absent, texts, &local_error, found);
        // -1 (one brace only) or ENOMEM from the string reader: the single `def` element stays.
        if (local_error != 0) {
            if (error != nullptr) *error = local_error;
            return;
        }
        // One element per list element. An empty element is converted like any other text and does
        // not keep `def`.
        values.assign(texts.size(), def);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (!texts[i].starts_with(absent)) values[i] = convert(texts[i], def);
        }
    } catch (const std::bad_alloc&) {
        if (error != nullptr) {
            *error = ENOMEM;
        } else {
            std::cout << fmt_free(allocation_line) << '\n';
        }
    }
}

// The default argument is unused. A text that is not a number converts to whatever the str_
// function returns for it.
const auto to_real = [](const std::string& text, float) { return str_strtoreal(text); };
const auto to_double = [](const std::string& text, double) { return str_strtodouble(text); };
const auto to_integer = [](const std::string& text, std::int32_t) { return str_strtoint(text); };
const auto to_logical = [](const std::string& text, bool def) {
    return inifile_text::logical_by_first_character(text, def);
};
// Whole words for the sized logical list.
const auto to_logical_word = [](const std::string& text, bool def) {
    // Exact match on the upper-cased element, which the string reader has already trimmed. "yes"
    // gives true, "yes please" gives `def`.
    const std::string word = str_upcase(text);
    if (word == "TRUE" || word == "YES" || word == "ON" || word == "Y" || word == "T" || word == "1") return true;
    if (word == "FALSE" || word == "NO" || word == "OFF" || word == "N" || word == "F" || word == "0") return false;
    return def;
};

}  // namespace

void inifile_readstringarray(const IniFile& ini, std::string_view section, std::string_view key,
                             std::string_view def, std::span<std::string> values, bool* found, int* error) {
    // `def` goes in first. When `error` > 0 every element is cleared instead, and the read is
    // refused.
    for (std::string& value : values) value = def;
    if (error != nullptr && *error > 0) {
        for (std::string& value : values) value.clear();
        note_if_blank("IniFile_ReadStringArray called while error /= 0");
        return;
    }
    // `found` comes straight from inifile_readstring. A missing key or an empty value returns
    // "***", and the array keeps `def`.
    std::string text = inifile_readstring(ini, section, key, absent, found);
    if (text.starts_with(absent)) return;
    // When a brace is missing, the trimmed text is wrapped in braces. "a, b" becomes "{a, b}", and
    // "1, 2}" becomes "{1, 2}}", which both read as two elements.
    if (!has(text, '{') || !has(text, '}')) {
        text.resize(trim_right(text).size());
        text.insert(text.begin(), '{');
        text.push_back('}');
    }
    std::string list(trim_right(between_braces(text)));
    // The appended comma ends the last element too, so the comma count equals the element count.
    // "1, 2,3" gives "1, 2,3," and 3. "{}" gives "," and 1, one empty element.
    list += ',';
    const std::size_t count = static_cast<std::size_t>(std::count(list.begin(), list.end(), ','));
    // A length mismatch only warns. The first min(count, size) elements are still read.
    if (count != values.size()) {
        errormessage() = where(section, key) +
                         ": Warning: the output array and the array in the Ini-file have different sizes";
        if (error != nullptr) *error = -1;
    }
    std::string_view rest = list;
    for (std::size_t i = 0; i < std::min(count, values.size()); ++i) {
        // There are at least as many commas left as passes remaining, so `comma` is always found.
        const std::size_t comma = rest.find(',');
        const std::string_view element = trim(rest.substr(0, comma));
        rest = rest.substr(comma + 1);
        // An empty element keeps `def`. Each warning replaces the error text, so the last one is
        // what geterrormessage shows.
        if (element.empty()) {
            errormessage() = where(section, key) + ": Warning: found an empty element in the array";
            if (error != nullptr) *error = -1;
        } else {
            values[i] = element;
        }
    }
}

void inifile_readrealarray(const IniFile& ini, std::string_view section, std::string_view key, float def,
                           std::span<float> values, bool* found, int* error) {
    // Each fixed-size reader passes its own refusal text and converter to read_fixed.
    read_fixed(ini, section, key, def, values, found, error, "IniFile_ReadRealArray called while error > 0",
               to_real);
}

void inifile_readdoublearray(const IniFile& ini, std::string_view section, std::string_view key, double def,
                             std::span<double> values, bool* found, int* error) {
    read_fixed(ini, section, key, def, values, found, error, "IniFile_ReadDoubleArray called while error > 0",
               to_double);
}

void inifile_readintegerarray(const IniFile& ini, std::string_view section, std::string_view key,
                              std::int32_t def, std::span<std::int32_t> values, bool* found, int* error) {
    read_fixed(ini, section, key, def, values, found, error, "IniFile_ReadIntegerArray called while error > 0",
               to_integer);
}

void inifile_readlogicalarray(const IniFile& ini, std::string_view section, std::string_view key, bool def,
                              std::span<bool> values, bool* found, int* error) {
    read_fixed(ini, section, key, def, values, found, error, "IniFile_ReadLogicalArray called while error > 0",
               to_logical);
}

void inifile_readrealarray2(const IniFile& ini, std::string_view section, std::string_view key, float def,
                            std::span<float> values, std::size_t rows, std::size_t columns, bool* found,
                            int* error) {
    // The first text is noted when the 2-D call is refused, the second is passed on to read_fixed.
    read_fixed2(ini, section, key, def, values, rows, columns, found, error,
                "IniFile_ReadRealArray2 called while error > 0", "IniFile_ReadRealArray called while error > 0",
                to_real);
}

void inifile_readdoublearray2(const IniFile& ini, std::string_view section, std::string_view key, double def,
                              std::span<double> values, std::size_t rows, std::size_t columns, bool* found,
                              int* error) {
    read_fixed2(ini, section, key, def, values, rows, columns, found, error,
                "IniFile_ReadDoubleArray2 called while error > 0",
                "IniFile_ReadDoubleArray called while error > 0", to_double);
}

void inifile_readintegerarray2(const IniFile& ini, std::string_view section, std::string_view key,
                               std::int32_t def, std::span<std::int32_t> values, std::size_t rows,
                               std::size_t columns, bool* found, int* error) {
    read_fixed2(ini, section, key, def, values, rows, columns, found, error,
                "IniFile_ReadIntegerArray2 called while error > 0",
                "IniFile_ReadIntegerArray called while error > 0", to_integer);
}

void inifile_readlogicalarray2(const IniFile& ini, std::string_view section, std::string_view key, bool def,
                               std::span<bool> values, std::size_t rows, std::size_t columns, bool* found,
                               int* error) {
    read_fixed2(ini, section, key, def, values, rows, columns, found, error,
                "IniFile_ReadLogicalArray2 called while error > 0",
                "IniFile_ReadLogicalArray called while error > 0", to_logical);
}

void inifile_readstringarrayptr(const IniFile& ini, std::string_view section, std::string_view key,
                                std::string_view def, std::vector<std::string>& values, int* error, bool* found) {
    // Any non-zero `error`, including -1, returns with `values` untouched.
    if (error != nullptr && *error != 0) return;
    try {
        const std::string text = inifile_readstring(ini, section, key, absent, found);
        // Missing key or empty value: an empty vector gets one element, and a filled vector keeps
        // its size with every element set to `def`.
        if (text.starts_with(absent)) {
            if (values.empty()) values.resize(1);
            std::fill(values.begin(), values.end(), std::string(def));
            return;
        }
        const bool open = has(text, '{');
        const bool close = has(text, '}');
        if (open && close) {
            std::string list(trim_right(between_braces(text)));
            list += ',';
            std::string_view rest = trim_left(list);
            // Blanks before each element are skipped. "{ a, b ,c }" gives "a, b ,c," and three
            // elements "a", "b", "c". Empty elements are kept as empty strings, with no warning.
            const std::size_t count = static_cast<std::size_t>(std::count(rest.begin(), rest.end(), ','));
            values.assign(count, std::string());
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t comma = rest.find(',');
                values[i] = trim(rest.substr(0, comma));
                rest = trim_left(rest.substr(comma + 1));
            }
        } else if (!open && !close) {
            // Without braces the whole trimmed text is one element; commas are not split here, so
            // "1,2" is a single element.
            values.assign(1, std::string(trim_right(text)));
        } else {
            // Exactly one brace: the report goes to standard output and `values` keeps its
            // contents, which in read_sizing is the single `def`.
            std::string report;
            const auto line = [&report](const std::string& s) { report += s + '\n'; };
            line(fmt_free("ERROR in ReadStringArrayPtr!  Illegal array found "));
            line(fmt_free("in [" + std::string(trim_right(section)) + "] " + std::string(trim_right(key))));
            line(fmt_free());
            line(fmt_free("Value is: "));
            line(fmt_free(trim_right(text)));
            line(fmt_free());
            // The figure only appears in the report; the list itself was not cut.
            line(fmt_free("Max character length of array: ", list_text_length));
            std::cout << report;
            if (error != nullptr) *error = -1;
        }
    } catch (const std::bad_alloc&) {
        // With `error` given the failure is only returned; without it, it is printed.
        if (error != nullptr) {
            *error = ENOMEM;
        } else {
            std::cout << fmt_free("ERROR IN INIFILE_READSTRINGARRAYPTR: CANNOT ALLOCATE MEMORY") << '\n';
        }
    }
}

void inifile_readrealarrayptr(const IniFile& ini, std::string_view section, std::string_view key, float def,
                              std::vector<float>& values, int* error, bool* found) {
    read_sizing(ini, section, key, def, values, error, found,
                "ERROR IN INIFILE_READREALARRAYPTR: CANNOT ALLOCATE MEMORY", to_real);
}

void inifile_readdoublearrayptr(const IniFile& ini, std::string_view section, std::string_view key, double def,
                                std::vector<double>& values, int* error, bool* found) {
    read_sizing(ini, section, key, def, values, error, found,
                "ERROR IN INIFILE_READDOUBLEARRAYPTR: CANNOT ALLOCATE MEMORY", to_double);
}

void inifile_readintegerarrayptr(const IniFile& ini, std::string_view section, std::string_view key,
                                 std::int32_t def, std::vector<std::int32_t>& values, int* error, bool* found) {
    read_sizing(ini, section, key, def, values, error, found,
                "ERROR IN INIFILE_READINTEGERARRAYPTR: CANNOT ALLOCATE MEMORY", to_integer);
}

void inifile_readlogicalarrayptr(const IniFile& ini, std::string_view section, std::string_view key, bool def,
                                 std::vector<bool>& values, int* error, bool* found) {
    // Only the sized logical reader takes whole words. The fixed-size one decides by the first
    // character.
    read_sizing(ini, section, key, def, values, error, found,
                "ERROR IN INIFILE_READLOGICALARRAYPTR: CANNOT ALLOCATE MEMORY", to_logical_word);
}

}  // namespace velkor
