// The running copy's command socket: a Unix stream socket beside the instance
// lock, in the user's private runtime folder. Both ends check that the other is
// the same user (SO_PEERCRED). One request per connection: the client writes
// its request and shuts its writing side; the server answers and closes.
#pragma once

#include <string>

#include "RemoteCommands.h"

namespace kal::remote_socket {

// The socket's path for the instance lock called `lockName`: empty when there
// is no private folder for it, or the path would not fit a socket address.
std::string PathFor(const std::string& lockName);

// Listens at `path` (the caller holds the instance lock, so a file there is a
// leftover of a copy that died): a non-blocking descriptor, or -1.
int Listen(const std::string& path);
// Removes the socket file and closes the descriptor.
void StopListening(int fd, const std::string& path);

// Takes the next connection: a non-blocking descriptor, or -1 when none waits.
// `sameUser` tells whether the caller is this program's user; another user's
// request is read to its end (so that the answer reaches it) and refused.
int Accept(int listenFd, bool& sameUser);
inline constexpr const char* kRefusedReply = "1\nrefused: the running Kalvoreth belongs to another user\n";

// The largest request or reply read.
inline constexpr std::size_t kMaxMessage = 4096;

// Reads what is there into `buffer`: 1 when the peer has finished writing,
// 0 when more may come, -1 on an error or too long a message.
int ReadSome(int fd, std::string& buffer);
// Writes all of `bytes` (a small reply) and closes `fd`.
void WriteAndClose(int fd, const std::string& bytes);

using Exchange = remote::Outcome;
// Connects to `path`, sends `request` and waits for the whole reply: up to
// `connectMs` for the socket to appear (the copy may be starting), then up to
// `replyMs` for the answer.
Exchange Send(const std::string& path, const std::string& request, std::string& reply, int connectMs, int replyMs);

}  // namespace kal::remote_socket
