/*
 * Looks up a text in the message table by its id and hands it to the sink's status, doing nothing
 * when no sink is given.
 */
#include "link/progress.hpp"

#include "shell/messages.hpp"

namespace vq::link {

void status_message(Progress* progress, int message_id) {
  if (progress) progress->status(shell::msg(message_id));
}

}  // namespace vq::link
