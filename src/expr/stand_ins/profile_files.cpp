// kernel32 stand-ins for INI files ("private profile" files): sections in brackets, then
// key=value lines; sections and keys are found without regard to case, values lose the
// blanks around them and one pair of surrounding quotes. A file name without a folder is
// looked for in the Windows folder, as Windows does. Files are written with CR LF lines.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "expr/external_libraries.h"
#include "expr/stand_ins/stand_in_functions.h"
#include "expr/stand_ins/stand_in_paths.h"

namespace ferry::standin {
namespace {

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

std::string profilePath(const std::string& name) {
    if (name.find_first_of("\\/:") != std::string::npos) return hostPath(name).path;
    windowsFolder();  // made when missing
    return hostPath("C:\\Windows\\" + name).path;
}

std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool isSection(const std::string& line, std::string* name = nullptr) {
    const std::string t = trim(line);
    if (t.size() < 2 || t[0] != '[') return false;
    const size_t close = t.find(']');
    if (close == std::string::npos) return false;
    if (name) *name = trim(t.substr(1, close - 1));
    return true;
}

// A key=value line: its key and value.
bool isEntry(const std::string& line, std::string& key, std::string& value) {
    const std::string t = trim(line);
    if (t.empty() || t[0] == ';') return false;
    const size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return true;
}

// The lines [begin, end) of a section (after its header), or begin = npos when absent.
void findSection(const std::vector<std::string>& lines, const std::string& section, size_t& begin, size_t& end) {
    begin = end = std::string::npos;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string name;
        if (!isSection(lines[i], &name)) continue;
        if (begin != std::string::npos) {
            end = i;
            return;
        }
        if (ferry::equalNoCase(name, section)) begin = i + 1;
    }
    if (begin != std::string::npos) end = lines.size();
}

bool findValue(const std::vector<std::string>& lines, const std::string& section, const std::string& key,
               std::string& value) {
    size_t begin, end;
    findSection(lines, section, begin, end);
    for (size_t i = begin; begin != std::string::npos && i < end; ++i) {
        std::string k;
        if (isEntry(lines[i], k, value) && ferry::equalNoCase(k, key)) return true;
    }
    return false;
}

// Names separated by zero bytes, with one more zero at the end, cut to the buffer as Windows
// cuts it (the result is then size - 2).
uint32_t putNameList(StandInCall& call, const std::vector<std::string>& names, uint32_t size) {
    if (size == 0) return 0;
    std::string list;
    for (const std::string& n : names) list += n + '\0';
    if (list.size() + 1 <= size) {
        list += '\0';
        call.write(3, list.data(), list.size());
        return static_cast<uint32_t>(list.size() - 1);
    }
    if (size < 2) {
        call.write(3, "", 1);
        return 0;
    }
    list.resize(size - 2);
    list += std::string(2, '\0');
    call.write(3, list.data(), list.size());
    return size - 2;
}

}  // namespace

// GetPrivateProfileStringA(section, key, default, buffer, size, file)
uint32_t getPrivateProfileString(StandInCall& call) {
    const uint32_t size = call.u32(4);
    const std::vector<std::string> lines = readLines(profilePath(call.text(5)));
    if (call.address(0) == 0) {
        std::vector<std::string> names;
        for (const std::string& l : lines) {
            std::string n;
            if (isSection(l, &n)) names.push_back(n);
        }
        return putNameList(call, names, size);
    }
    const std::string section = call.text(0);
    if (call.address(1) == 0) {
        std::vector<std::string> keys;
        size_t begin, end;
        findSection(lines, section, begin, end);
        for (size_t i = begin; begin != std::string::npos && i < end; ++i) {
            std::string k, v;
            if (isEntry(lines[i], k, v)) keys.push_back(k);
        }
        return putNameList(call, keys, size);
    }
    std::string value;
    if (!findValue(lines, section, call.text(1), value)) {
        value = call.text(2);
        while (!value.empty() && value.back() == ' ') value.pop_back();
        standInLastError() = kErrorFileNotFound;
    }
    if (size == 0) return 0;
    if (value.size() + 1 > size) value.resize(size - 1);
    call.putText(3, value, size);
    return static_cast<uint32_t>(value.size());
}

// GetPrivateProfileIntA(section, key, default, file): the value's leading decimal digits;
// the default when the key is missing; 0 for a negative value, as Windows documents.
uint32_t getPrivateProfileInt(StandInCall& call) {
    std::string value;
    if (!findValue(readLines(profilePath(call.text(3))), call.text(0), call.text(1), value)) return call.u32(2);
    size_t i = 0;
    const bool negative = i < value.size() && value[i] == '-';
    if (negative || (i < value.size() && value[i] == '+')) ++i;
    uint32_t n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) n = n * 10 + static_cast<uint32_t>(value[i] - '0');
    return negative ? 0 : n;
}

// WritePrivateProfileStringA(section, key, value, file): a null key removes the section, a
// null value removes the key; the file and the section are made when missing.
uint32_t writePrivateProfileString(StandInCall& call) {
    const std::string path = profilePath(call.text(3));
    std::vector<std::string> lines = readLines(path);
    const std::string section = call.text(0);
    size_t begin, end;
    findSection(lines, section, begin, end);
    if (call.address(1) == 0) {
        if (begin != std::string::npos) lines.erase(lines.begin() + static_cast<long>(begin - 1), lines.begin() + static_cast<long>(end));
    } else {
        const std::string key = call.text(1);
        const bool remove = call.address(2) == 0;
        const std::string entry = key + "=" + (remove ? std::string() : call.text(2));
        if (begin == std::string::npos) {
            if (!remove) {
                lines.push_back("[" + section + "]");
                lines.push_back(entry);
            }
        } else {
            size_t at = std::string::npos;
            for (size_t i = begin; i < end; ++i) {
                std::string k, v;
                if (isEntry(lines[i], k, v) && ferry::equalNoCase(k, key)) at = i;
            }
            if (at != std::string::npos && remove) lines.erase(lines.begin() + static_cast<long>(at));
            else if (at != std::string::npos) lines[at] = entry;
            else if (!remove) {
                size_t insert = end;
                while (insert > begin && trim(lines[insert - 1]).empty()) --insert;
                lines.insert(lines.begin() + static_cast<long>(insert), entry);
            }
        }
    }
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    // Written beside the file and renamed over it, so a failed write never loses the old one.
    const std::string temporary = path + ".ferry-new";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        standInLastError() = kErrorPathNotFound;
        return 0;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        standInLastError() = 112;  // ERROR_DISK_FULL
        return 0;
    }
    return 1;
}

}  // namespace ferry::standin
