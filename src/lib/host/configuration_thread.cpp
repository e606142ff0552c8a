/*
 * Builds the shell context on a thread of its own with a fixed stack size, while the caller waits.
 * A job on the caller's stack carries the options and error stream in and the finished context
 * out, which works because the join comes before the job is read or destroyed. A null result means
 * failure, already reported on the error stream.
 */
#include <pthread.h>

#include <cstring>
#include <exception>

#include "host/start.h"

namespace pelmora::host {
namespace {

constexpr std::size_t kConfigurationStack = 8 * 1024 * 1024;

struct ConfigurationJob {
  const StartOptions& options;
  std::ostream& errors;
  std::unique_ptr<manifest::ShellContext> context;
};

void* build_configuration(void* data) {
  auto* job = static_cast<ConfigurationJob*>(data);
  pthread_setname_np(pthread_self(), "pelmora-context");
  try {
    job->context = std::make_unique<manifest::ShellContext>(job->options.build_configuration(*job->options.assets));
  } catch (const std::exception& error) {
    // An exception leaving a thread's start function would end the process. Caught here, it leaves
    // `context` null, which the caller reports with a second line after the join.
    job->errors << error.what() << "\n";
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<manifest::ShellContext> build_on_configuration_thread(const StartOptions& options,
                                                                     std::ostream& errors) {
  ConfigurationJob job{options, errors, nullptr};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kConfigurationStack);
  pthread_t thread;
  const int failure = options.start_thread(&thread, &attributes, build_configuration, &job);
  pthread_attr_destroy(&attributes);
  if (failure != 0) {
    errors << "unable to create thread with 8MiB stack: " << std::strerror(failure) << " (os error " << failure
           << ")\n";
    return nullptr;
  }
  pthread_join(thread, nullptr);
  if (!job.context) errors << "the generated context panicked during creation\n";
  return std::move(job.context);
}

}  // namespace pelmora::host
