/*
 * Maps unit numbers to open C streams in one process-wide registry, each held by a Channel that
 * owns its stream and its getline buffer. The map changes only under registry_lock; reads, writes,
 * flushes and rewinds look a channel up under the lock and then use it without the lock. Failures
 * come back as errno values, with EIO when errno stayed zero, and the end of a file as -1.
 */
#include "util/file_channels.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace velkor {
namespace {

// One open file: its stream and the line buffer that getline grows as needed.
struct Channel {
    std::FILE* file = nullptr;
    std::string name;
    char* buffer = nullptr;
    std::size_t capacity = 0;
    bool at_start = true;  // nothing read since the open or the last rewind

    // Runs when the entry is erased or replaced; channel_close sets file to null first, so the
    // stream is not closed twice.
    ~Channel() {
        if (file != nullptr) std::fclose(file);
        std::free(buffer);
    }
};

std::mutex registry_lock;
std::map<int, std::unique_ptr<Channel>>& registry() {
    static std::map<int, std::unique_ptr<Channel>> channels;
    return channels;
}

// The pointer is used after the lock is released; it stays valid until channel_close erases the
// entry.
Channel* find(int unit) {
    std::lock_guard<std::mutex> guard(registry_lock);
    const auto it = registry().find(unit);
    return it == registry().end() ? nullptr : it->second.get();
}

const char* mode_text(ChannelMode mode) {
    switch (mode) {
        case ChannelMode::read: return "r";
        case ChannelMode::write: return "w";
        case ChannelMode::append: return "a";
    }
    return "r";
}

// Opens the stream; a directory is refused with EISDIR (fopen for reading accepts one on Linux).
int open_stream(const std::string& name, ChannelMode mode, std::FILE*& file) {
    // errno is cleared first, so a non-zero value afterwards comes from this open.
    errno = 0;
    file = std::fopen(name.c_str(), mode_text(mode));
    if (file == nullptr) return errno != 0 ? errno : EIO;
    struct stat info {};
    if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(file);
        file = nullptr;
        return EISDIR;
    }
    return 0;
}

// Registers an opened stream on `unit` (the caller holds the lock).
void enter(int unit, std::FILE* file, const std::string& name) {
    auto channel = std::make_unique<Channel>();
    channel->file = file;
    channel->name = name;
    // Assignment would replace and close a stream already on the number, so both callers check
    // that it is free first.
    registry()[unit] = std::move(channel);
}

}  // namespace

int channel_open(int unit, const std::string& name, ChannelMode mode) {
    if (unit < 0 || channel_reserved(unit)) return EBADF;
    std::lock_guard<std::mutex> guard(registry_lock);
    if (registry().count(unit) != 0) return EBUSY;
    std::FILE* file = nullptr;
    const int status = open_stream(name, mode, file);
    if (status != 0) return status;
    enter(unit, file, name);
    return 0;
}

int channel_open_new(const std::string& name, ChannelMode mode, int& unit) {
    std::lock_guard<std::mutex> guard(registry_lock);
    int candidate = 1;
    while (channel_reserved(candidate) || registry().count(candidate) != 0) ++candidate;
    std::FILE* file = nullptr;
    const int status = open_stream(name, mode, file);
    if (status != 0) return status;
    enter(candidate, file, name);
    unit = candidate;
    return 0;
}

bool channel_is_open(int unit) { return find(unit) != nullptr; }

int channel_close(int unit) {
    std::unique_ptr<Channel> channel;
    {
        std::lock_guard<std::mutex> guard(registry_lock);
        const auto it = registry().find(unit);
        if (it == registry().end()) return 0;
        channel = std::move(it->second);
        registry().erase(it);
    }
    // The stream is closed after its entry has left the map and the lock is released, so flushing
    // buffered text does not block other registry calls.
    errno = 0;
    const int rc = std::fclose(channel->file);
    channel->file = nullptr;
    return rc == 0 ? 0 : (errno != 0 ? errno : EIO);
}

int channel_close_delete(int unit) {
    std::string name;
    {
        std::lock_guard<std::mutex> guard(registry_lock);
        const auto it = registry().find(unit);
        if (it == registry().end()) return EBADF;
        name = it->second->name;
    }
    // The name is copied under the lock because channel_close destroys the Channel; the file is
    // unlinked only when the close succeeded.
    const int status = channel_close(unit);
    if (status != 0) return status;
    return ::unlink(name.c_str()) == 0 ? 0 : errno;
}

int channel_rewind(int unit) {
    Channel* channel = find(unit);
    if (channel == nullptr) return EBADF;
    errno = 0;
    if (std::fseek(channel->file, 0, SEEK_SET) != 0) return errno != 0 ? errno : EIO;
    // Clears the end-of-file flag so the next getline reads again, and marks the next line as the
    // start of the file.
    std::clearerr(channel->file);
    channel->at_start = true;
    return 0;
}

int channel_read_line(int unit, std::string& line) {
    bool from_start = false;
    return channel_read_line(unit, line, from_start);
}

int channel_read_line(int unit, std::string& line, bool& from_start) {
    line.clear();
    from_start = false;
    Channel* channel = find(unit);
    if (channel == nullptr) return EBADF;
    // The flag is read and cleared before reading, so even a failed read ends the start-of-file
    // state.
    from_start = channel->at_start;
    channel->at_start = false;
    errno = 0;
    const ssize_t length = ::getline(&channel->buffer, &channel->capacity, channel->file);
    if (length < 0) {
        // ferror separates a read error, returned as its errno after the stream flags are cleared,
        // from the end of the file, returned as -1.
        if (std::ferror(channel->file)) {
            const int code = errno != 0 ? errno : EIO;
            std::clearerr(channel->file);
            return code;
        }
        return -1;
    }
    std::size_t n = static_cast<std::size_t>(length);
    // Only the line feed is removed, so a carriage return stays; example "ab\n" gives length 3 and
    // the line "ab".
    if (n > 0 && channel->buffer[n - 1] == '\n') --n;
    line.assign(channel->buffer, n);
    return 0;
}

int channel_write(int unit, std::string_view text) {
    Channel* channel = find(unit);
    if (channel == nullptr) return EBADF;
    if (text.empty()) return 0;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), channel->file) != text.size()) return errno != 0 ? errno : EIO;
    return 0;
}

int channel_flush(int unit) {
    Channel* channel = find(unit);
    if (channel == nullptr) return EBADF;
    errno = 0;
    return std::fflush(channel->file) == 0 ? 0 : (errno != 0 ? errno : EIO);
}

int write_file(const std::string& name, std::string_view text, bool append) {
    std::FILE* file = nullptr;
    const int status = open_stream(name, append ? ChannelMode::append : ChannelMode::write, file);
    if (status != 0) return status;
    errno = 0;
    int code = 0;
    // A write error takes precedence over a close error, and the stream is closed either way.
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file) != text.size()) code = errno != 0 ? errno : EIO;
    errno = 0;
    if (std::fclose(file) != 0 && code == 0) code = errno != 0 ? errno : EIO;
    return code;
}

}  // namespace velkor
