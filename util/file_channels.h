// The process-wide file channel registry: open files addressed by small integer numbers.
//
// Several routines hand open files around by number (the INI parser's channel, the line readers, the TeX
// table that stays open across calls, drevane's history file). The registry maps each number to one open
// C stream. The numbers 0, 5 and 6 stand for standard error, standard input and standard output; they are
// never opened here and never handed out as free numbers.
//
// The registry is guarded by one mutex, so channels may be opened and closed from any thread; a single
// channel must be read or written by one thread at a time. Channels are C streams, so the orderly stop of
// the programs (quiet_stop, exit) flushes and closes every one of them: no written line is lost.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace velkor {

enum class ChannelMode {
    read,    // an existing file, read from its start
    write,   // created, or replaced from its start
    append,  // created when missing, written at its end
};

// True for the numbers of the standard streams (0, 5, 6), which are never opened by the registry.
inline bool channel_reserved(int unit) { return unit == 0 || unit == 5 || unit == 6; }

// Opens `name` on channel `unit`. Returns 0, or the errno of the failed open: EISDIR for a directory,
// EBADF for a reserved or negative number, EBUSY when a file is already open on the number.
int channel_open(int unit, const std::string& name, ChannelMode mode);

// Opens `name` on the lowest free number (1, 2, 3, 4, 7, ...) and stores it in `unit`; returns as
// channel_open. `unit` is left unchanged when the open fails.
int channel_open_new(const std::string& name, ChannelMode mode, int& unit);

bool channel_is_open(int unit);

// Closes the channel; 0, or the errno of a failed close (its buffered text could not be written).
// Closing a number that is not open does nothing and returns 0.
int channel_close(int unit);

// Closes the channel and deletes its file; 0, or the errno of the failed close or unlink.
int channel_close_delete(int unit);

// Back to the start of the file; 0, or an errno (EBADF when the channel is not open).
int channel_rewind(int unit);

// Reads the next line of the channel into `line`, without its line feed (a last line without one is read
// too). Returns 0, -1 at the end of the file, or a positive errno after a read error (EBADF when the
// channel is not open). The line is left empty when the status is not 0.
int channel_read_line(int unit, std::string& line);
// The same; `from_start` tells whether the line is the first one read since the open or the last rewind,
// that is, whether it begins at the start of the file (where a byte-order mark may stand).
int channel_read_line(int unit, std::string& line, bool& from_start);

// Writes the text as it stands; 0 or an errno.
int channel_write(int unit, std::string_view text);

// Writes buffered text to the file now; 0 or an errno.
int channel_flush(int unit);

// Writes a whole file in one go (created or replaced; appended to when `append`): 0, or the errno of the
// failed open (EISDIR for a directory) or write. The writers build a file's text first and write it here.
int write_file(const std::string& name, std::string_view text, bool append = false);

}  // namespace velkor
