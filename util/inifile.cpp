#include "util/inifile.h"

#include "util/file_channels.h"
#include "util/fileio.h"
#include "util/inifile_text.h"
#include "util/stringfunctions.h"

#include <atomic>
#include <cerrno>
#include <new>

namespace velkor {

using inifile_text::has;
using inifile_text::trim;
using inifile_text::trim_left;
using inifile_text::trim_right;

namespace inifile_text {

std::string& errormessage() {
    static std::string text;
    return text;
}

bool logical_by_first_character(std::string_view text, bool def) {
    const std::string upper = str_upcase(text);
    if (upper.empty()) return def;
    switch (upper.front()) {
        case '0': case 'F': case 'N': return false;
        case '1': case 'T': case 'Y': return true;
        default: break;
    }
    if (upper == "ON") return true;
    if (upper == "OFF") return false;
    return def;
}

}  // namespace inifile_text

namespace {

using inifile_text::errormessage;

std::atomic<std::uint64_t> generation_counter{0};

// The look-ahead cache of a key lookup. It describes one state of one object (owner and generation);
// any other object or state finds it empty. The section of the last completed lookup (upper-case name and
// index) and the line after the value that lookup consumed (its index and its upper-case key, empty when
// that line has no "="): reading the keys of a section in file order finds each at the first comparison.
// The position of the line's "=" is taken from the line each time rather than kept here, so a line that
// inifile_setstring rewrote is read right.
struct KeyCache {
    const IniFile* owner = nullptr;
    std::uint64_t generation = 0;
    bool filled = false;
    std::string LASTSECTIONNAME;
    std::size_t LASTISECTION = 0;
    std::string NEXTKEYNAME;
    std::size_t NEXTIKEY = 0;
};

KeyCache& read_cache() {
    static KeyCache cache;
    return cache;
}

KeyCache& set_cache() {
    static KeyCache cache;
    return cache;
}

// The cache, emptied first unless it describes this state of this object.
KeyCache& claim(KeyCache& cache, const IniFile& ini) {
    if (cache.owner != &ini || cache.generation != ini.generation) {
        cache = KeyCache{};
        cache.owner = &ini;
        cache.generation = ini.generation;
    }
    return cache;
}

constexpr std::size_t none = static_cast<std::size_t>(-1);

// `text` upper-cased (a-z only, as str_upcase) equals `upper`; no allocation.
bool equal_upper(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (ch != upper[i]) return false;
    }
    return true;
}

// The upper-case key of a line (text before its first "=" without surrounding blanks); empty without "=".
std::string line_key_upper(std::string_view line) {
    const std::size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string() : str_upcase(trim(line.substr(0, eq)));
}

// Index of the section named `upper`: the cached one when the name is the cache's, else the first in
// file order (the cached key is dropped first); `none` when there is no such section.
std::size_t find_section(const IniFile& ini, KeyCache& cache, const std::string& upper) {
    if (cache.filled && upper == cache.LASTSECTIONNAME) return cache.LASTISECTION;
    cache.NEXTKEYNAME.clear();
    for (std::size_t i = 0; i < ini.Section.size(); ++i) {
        if (ini.Section[i].NameUpper == upper) return i;
    }
    return none;
}

// Index of the key line: the cached line when the key is the cache's, else the first line with "=" whose
// key (before the "=", without trailing blanks) is `upper`; `none` when there is none. A blank key never
// takes the cached line (an empty cached key means that line has no "=").
std::size_t find_key(const Section& section, const KeyCache& cache, const std::string& upper) {
    if (!upper.empty() && upper == cache.NEXTKEYNAME && cache.NEXTIKEY < section.Buffer.size()) {
        return cache.NEXTIKEY;
    }
    for (std::size_t k = 0; k < section.Buffer.size(); ++k) {
        const std::string_view line = section.Buffer[k];
        const std::size_t eq = line.find('=');
        if (eq != std::string_view::npos && equal_upper(trim_right(line.substr(0, eq)), upper)) return k;
    }
    return none;
}

void fill_cache(KeyCache& cache, const std::string& section_upper, std::size_t isection, const Section& section,
                std::size_t next) {
    cache.filled = true;
    cache.LASTSECTIONNAME = section_upper;
    cache.LASTISECTION = isection;
    cache.NEXTIKEY = next;
    if (!section.Buffer.empty()) cache.NEXTKEYNAME = line_key_upper(section.Buffer[next]);
}

// A value that opens a brace without closing it on its key line: it runs on to the line with "}".
bool opens_block(std::string_view head) { return !head.empty() && head.front() == '{' && head.back() != '}'; }

// The index of the last line of the value of key line `k`, whose value begins with `head`: a block value
// takes every line up to and including the one with "}" (also lines with "="); any other value takes the
// lines up to the next line with "=", which is not taken. The section's last line ends either.
std::size_t value_end(const Section& section, std::size_t k, std::string_view head) {
    const std::size_t last = section.Buffer.size() - 1;
    const bool block = opens_block(head);
    std::size_t j = k;
    while (j < last) {
        const std::string& line = section.Buffer[j + 1];
        if (!block && has(line, '=')) break;
        ++j;
        if (block && has(line, '}')) break;
    }
    return j;
}

// Continues the value of key line `k` over the lines of its value (value_end), joined without a
// separator, and returns the index of the line where the continuation ended: the value's last line, or
// for a value that is not a block the key line after it.
std::size_t continue_value(const Section& section, std::size_t k, std::string& value) {
    const bool block = opens_block(trim_right(value));
    const std::size_t end = value_end(section, k, trim_right(value));
    for (std::size_t j = k + 1; j <= end; ++j) {
        value.resize(trim_right(value).size());
        value.append(section.Buffer[j]);
    }
    return !block && end + 1 < section.Buffer.size() ? end + 1 : end;
}

bool is_header(std::string_view line) { return !line.empty() && line.front() == '[' && line.back() == ']'; }

// The empty object with a new generation (its channel, if any, is left to the caller).
void reset(IniFile& ini) {
    ini.unit = 0;
    ini.FileName.clear();
    ini.NumLines = 0;
    ini.Buffer = {};
    ini.NumSections = 0;
    ini.Section = {};
    ini.generation = inifile_next_generation();
}

// The first error of the brace check over the stored lines, as its message; empty when they pass.
// Lines that begin with "[" are not checked. A line may hold one "{" and one "}" in either order. A "{"
// without "}" opens a block that the "}" of a following line closes; a line that begins with "[" or holds
// another "{" before that is an error, and so is a block still open after the last line, also when the
// "{" stands on the last line itself.
std::string brace_error(const std::vector<std::string>& lines) {
    const std::string prefix = "IniFile_Open: ";
    for (std::size_t j = 0; j < lines.size(); ++j) {
        const std::string& line = lines[j];
        if (!line.empty() && line.front() == '[') continue;
        const std::size_t open = line.find('{');
        const std::size_t close = line.find('}');
        if (open != std::string::npos && line.find('{', open + 1) != std::string::npos) {
            return prefix + "found two opening brackets, line: " + line;
        }
        if (close != std::string::npos) {
            if (line.find('}', close + 1) != std::string::npos) {
                return prefix + "found two closing brackets, line: " + line;
            }
            if (open == std::string::npos) {
                return prefix + "found closing bracket without preceeding opening bracket, line: " + line;
            }
            continue;
        }
        if (open == std::string::npos) continue;
        const std::string not_closed =
            prefix + "could not find corresponding closing bracket of opening bracket at line: " + line;
        if (j + 1 == lines.size()) return not_closed;
        std::size_t k = j + 1;
        for (;; ++k) {
            const std::string& inner = lines[k];
            if (!inner.empty() && inner.front() == '[') {
                return prefix + "found section " + inner + " before closing bracket ";
            }
            if (has(inner, '{')) return prefix + "found 2nd opening bracket before closing bracket, line: " + inner;
            if (has(inner, '}')) break;
            if (k + 1 == lines.size()) return not_closed;
        }
        j = k;  // the scan resumes after the closing line
    }
    return std::string();
}

}  // namespace

std::uint64_t inifile_next_generation() { return generation_counter.fetch_add(1) + 1; }

void inifile_construct(IniFile& ini) {
    reset(ini);
    errormessage().clear();
}

void inifile_destruct(IniFile& ini) {
    if (ini.unit != 0 && channel_is_open(ini.unit)) channel_close(ini.unit);
    reset(ini);
    errormessage().clear();
}

void inifile_close(IniFile& ini) { inifile_destruct(ini); }

void inifile_openfilename(IniFile& ini, std::string_view name, int& status) {
    if (status != 0) return;
    errormessage().clear();
    if (!io_fileexists(name)) {
        status = 1;
        return;
    }
    inifile_construct(ini);
    ini.FileName = trim_right(name);
    int unit = 0;
    const int rc = channel_open_new(ini.FileName, ChannelMode::read, unit);
    if (rc != 0) {
        status = rc;
        return;
    }
    ini.unit = unit;
    inifile_open(ini, status);
    channel_close(ini.unit);
    ini.unit = 0;
}

void inifile_openfileunit(IniFile& ini, int unit, std::string_view name, int& status) {
    if (status != 0) return;
    inifile_construct(ini);
    ini.unit = unit;
    ini.FileName = trim_right(name);
    inifile_open(ini, status);
}

void inifile_open(IniFile& ini, int& status) {
    if (status != 0) return;
    std::string& message = errormessage();
    message.clear();
    const int unit = ini.unit;
    const std::string file_name = ini.FileName;
    reset(ini);
    ini.unit = unit;
    ini.FileName = file_name;

    // The whole file from its start, whatever the channel's position.
    const int rc = channel_rewind(ini.unit);
    if (rc != 0) {
        status = rc;
        return;
    }
    // The file line of each stored line, counted from 1 over every line of the file (comments and empty
    // lines included), for the messages of the callers.
    std::vector<int> file_lines;
    try {
        int file_line = 0;
        std::string line;
        for (;;) {
            if (io_read_text_line(ini.unit, line) != 0) break;  // end of file or a read error: the lines so far count
            ++file_line;
            // A comment line: only blanks lead up to its ";" (a tab before it makes the line an ordinary one).
            const std::size_t first = line.find_first_not_of(' ');
            if (first != std::string::npos && line[first] == ';') continue;
            inifile_removetabs(line);
            std::string_view text = trim_left(line);
            if (text.empty()) continue;
            const std::size_t semi = text.rfind(';');
            if (semi != std::string_view::npos) text = text.substr(0, semi);
            text = trim_right(text);
            ini.Buffer.emplace_back(text);
            file_lines.push_back(file_line);
            if (is_header(text)) ++ini.NumSections;
        }
    } catch (const std::bad_alloc&) {
        status = ENOMEM;
        message = "IniFile_Open: error while allocating this%Buffer(NumLines)";
        return;
    }
    if (ini.Buffer.empty()) {
        status = 1;
        message = "IniFile_Open: found 0 lines in file";
        return;
    }
    message = brace_error(ini.Buffer);
    if (!message.empty()) {
        status = 1;
        return;
    }
    if (ini.NumSections == 0) {
        status = 1;
        message = "IniFile_Open: no sections found in " + std::string(trim_right(ini.FileName));
        return;
    }
    ini.NumLines = static_cast<int>(ini.Buffer.size());
    try {
        ini.Section.reserve(static_cast<std::size_t>(ini.NumSections));
    } catch (const std::bad_alloc&) {
        status = ENOMEM;
        message = "IniFile_Open: error while allocating this%Section(this%NumSections)";
        return;
    }
    // Each header opens a section that holds the lines up to the next header.
    std::size_t before_first_header = 0;
    try {
        for (std::size_t i = 0; i < ini.Buffer.size(); ++i) {
            const std::string& line = ini.Buffer[i];
            if (is_header(line)) {
                velkor::Section& section = ini.Section.emplace_back();
                section.Name = trim(std::string_view(line).substr(1, line.size() - 2));
                section.NameUpper = str_upcase(section.Name);
                section.HeaderLine = file_lines[i];
            } else if (ini.Section.empty()) {
                ++before_first_header;
            } else {
                ini.Section.back().Buffer.push_back(line);
                ini.Section.back().FileLine.push_back(file_lines[i]);
            }
        }
    } catch (const std::bad_alloc&) {
        status = ENOMEM;
        message = "IniFile_Open: error while allocating this%Section(iSection)%Buffer(NumLines)";
        return;
    }
    for (velkor::Section& section : ini.Section) section.NumLines = static_cast<int>(section.Buffer.size());
    if (before_first_header > 0) {
        status = 1;
        message = "IniFile_Open: error while reading the keys";
        return;
    }
    status = 0;
}

void inifile_removetabs(std::string& text) {
    for (char& ch : text) {
        if (ch == '\t') ch = ' ';
    }
}

void inifile_get_inifileclass(const IniFile& ini, std::string* FileName, int* unit, int* NumLines,
                              int* NumSections) {
    if (FileName != nullptr) *FileName = ini.FileName;
    if (unit != nullptr) *unit = ini.unit;
    if (NumLines != nullptr) *NumLines = ini.NumLines;
    if (NumSections != nullptr) *NumSections = ini.NumSections;
}

void inifile_get_sectionclass(const Section& section, std::string* Name, int* NumLines) {
    if (Name != nullptr) *Name = section.Name;
    if (NumLines != nullptr) *NumLines = section.NumLines;
}

void inifile_set_inifileclass(IniFile& ini, std::optional<std::string_view> FileName, std::optional<int> unit) {
    if (FileName.has_value()) ini.FileName = *FileName;
    if (unit.has_value()) ini.unit = *unit;
}

std::string inifile_readstring(const IniFile& ini, std::string_view section, std::string_view key,
                               std::string_view def, bool* found, int* line_read) {
    std::string value(def);
    if (line_read != nullptr) *line_read = -1;
    if (ini.NumLines < 1) {
        if (found != nullptr) *found = false;
        return value;
    }
    const std::string section_upper = str_upcase(section);
    const std::string key_upper = str_upcase(key);
    KeyCache& cache = claim(read_cache(), ini);
    const std::size_t isection = find_section(ini, cache, section_upper);
    if (found != nullptr) *found = isection != none;
    if (isection == none) return value;
    const velkor::Section& sec = ini.Section[isection];

    bool key_found = false;
    std::size_t consumed = 0;
    if (!sec.Buffer.empty()) {
        const std::size_t k = find_key(sec, cache, key_upper);
        if (k != none) {
            key_found = true;
            if (line_read != nullptr) *line_read = static_cast<int>(k);
            const std::string_view line = sec.Buffer[k];
            const std::string_view text = trim_left(line.substr(line.find('=') + 1));
            // An empty value keeps the default; the key counts as found and the cache stays as it is.
            if (text.empty()) return value;
            value = text;
            consumed = continue_value(sec, k, value);
        }
    }
    if (found != nullptr) *found = key_found;
    value.erase(0, value.size() - trim_left(value).size());
    fill_cache(cache, section_upper, isection, sec, key_found ? consumed : 0);
    return value;
}

namespace {

// The value text for the typed readers, or nothing when the key gives no value.
std::optional<std::string> typed_text(const IniFile& ini, std::string_view section, std::string_view key,
                                      bool* found, int* line) {
    std::string text = inifile_readstring(ini, section, key, "***", found, line);
    if (text.starts_with("***")) return std::nullopt;
    return text;
}

}  // namespace

std::int32_t inifile_readinteger(const IniFile& ini, std::string_view section, std::string_view key,
                                 std::int32_t def, bool* found, int* line) {
    const std::optional<std::string> text = typed_text(ini, section, key, found, line);
    return text ? str_strtoint(*text) : def;
}

float inifile_readreal(const IniFile& ini, std::string_view section, std::string_view key, float def,
                       bool* found, int* line) {
    const std::optional<std::string> text = typed_text(ini, section, key, found, line);
    return text ? str_strtoreal(*text) : def;
}

double inifile_readdouble(const IniFile& ini, std::string_view section, std::string_view key, double def,
                          bool* found, int* line) {
    const std::optional<std::string> text = typed_text(ini, section, key, found, line);
    return text ? str_strtodouble(*text) : def;
}

bool inifile_readlogical(const IniFile& ini, std::string_view section, std::string_view key, bool def,
                         bool* found, int* line) {
    const std::string text = inifile_readstring(ini, section, key, "***", found, line);
    return inifile_text::logical_by_first_character(text, def);
}

void inifile_setstring(IniFile& ini, std::string_view section, std::string_view key, std::string_view value,
                       bool* found) {
    if (ini.NumLines < 1) {
        if (found != nullptr) *found = false;
        return;
    }
    const std::string section_upper = str_upcase(section);
    const std::string key_upper = str_upcase(key);
    KeyCache& cache = claim(set_cache(), ini);
    const std::size_t isection = find_section(ini, cache, section_upper);
    bool replaced = false;
    if (isection != none && !ini.Section[isection].Buffer.empty()) {
        velkor::Section& sec = ini.Section[isection];
        const std::size_t k = find_key(sec, cache, key_upper);
        if (k != none) {
            std::string& line = sec.Buffer[k];
            std::string written(trim_right(std::string_view(line).substr(0, line.find('='))));
            line = written + " = " + std::string(trim_right(value));
            replaced = true;
        }
    }
    if (found != nullptr) *found = replaced;
    if (!replaced) {
        std::string& message = errormessage();
        message.resize(trim_right(message).size());
        if (isection == none) message += "\n\rCannot find section " + std::string(trim_right(section));
        message += "\n\rCannot find keyword " + std::string(trim_right(key));
        return;
    }
    fill_cache(cache, section_upper, isection, ini.Section[isection], 0);
}

void inifile_write(const IniFile& ini, std::string_view name, int& status) {
    status = 0;
    int unit = 0;
    const int rc = channel_open_new(std::string(trim_right(name)), ChannelMode::write, unit);
    if (rc != 0) {
        status = rc;
        std::string& message = errormessage();
        message.resize(trim_right(message).size());
        message += "\n\rCannot write inifile";
        return;
    }
    std::string text;
    for (std::size_t i = 0; i < ini.Section.size(); ++i) {
        const velkor::Section& section = ini.Section[i];
        text += "[";
        text += trim_right(section.Name);
        text += "]\n";
        for (const std::string& line : section.Buffer) {
            text += trim_right(line);
            text += '\n';
        }
        if (i + 1 < ini.Section.size()) text += '\n';
    }
    status = channel_write(unit, text);
    const int closed = channel_close(unit);
    if (status == 0) status = closed;
}

int inifile_getnrofsections(const IniFile& ini, std::string_view prefix, std::string_view key) {
    for (std::int32_t n = 1;; ++n) {
        const std::string name = std::string(prefix) + std::string(trim_right(str_inttostr(n)));
        bool found = false;
        inifile_readstring(ini, name, key, "", &found);
        if (!found) return n - 1;
    }
}

bool inifile_issectionpresent(const IniFile& ini, std::string_view name, int& status) {
    if (status != 0) return false;
    if (ini.Section.empty()) {
        status = 1;
        return false;
    }
    return inifile_getsection_by_name(ini, name) != nullptr;
}

std::string geterrormessage() { return std::string(trim_right(errormessage())); }

const Section* inifile_getsection_by_name(const IniFile& ini, std::string_view name) {
    const std::string upper = str_upcase(name);
    for (const velkor::Section& section : ini.Section) {
        if (section.NameUpper == upper) return &section;
    }
    return nullptr;
}

Section* inifile_getsection_by_name(IniFile& ini, std::string_view name) {
    return const_cast<Section*>(inifile_getsection_by_name(static_cast<const IniFile&>(ini), name));
}

const Section* inifile_getsection_by_index(const IniFile& ini, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= ini.Section.size()) return nullptr;
    return &ini.Section[static_cast<std::size_t>(index)];
}

Section* inifile_getsection_by_index(IniFile& ini, int index) {
    return const_cast<Section*>(inifile_getsection_by_index(static_cast<const IniFile&>(ini), index));
}

const std::string* section_getline_by_keyword(const Section& section, std::string_view key) {
    const std::string upper = str_upcase(key);
    for (const std::string& line : section.Buffer) {
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos && equal_upper(trim(std::string_view(line).substr(0, eq)), upper)) return &line;
    }
    return nullptr;
}

std::string* section_getline_by_keyword(Section& section, std::string_view key) {
    return const_cast<std::string*>(section_getline_by_keyword(static_cast<const Section&>(section), key));
}

int section_value_lastline(const Section& section, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= section.Buffer.size()) return index;
    const std::string_view line = section.Buffer[static_cast<std::size_t>(index)];
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return index;
    const std::string_view head = trim(line.substr(eq + 1));
    return static_cast<int>(value_end(section, static_cast<std::size_t>(index), head));
}

std::string section_getline_by_index(const Section& section, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= section.Buffer.size()) return std::string();
    return std::string(trim_right(section.Buffer[static_cast<std::size_t>(index)]));
}

}  // namespace velkor
