#pragma once
// Downloads a new program file beside the running one, checks its signature, and only then puts it in
// place in one step.
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "plugins/updater/https_client.h"
#include "plugins/updater/minisign.h"
#include "plugins/updater/update_manifest.h"

namespace pelmora::plugins::updater {

// {event: "Started", data: {contentLength}}, {event: "Progress", data: {chunkLength}}, {event: "Finished"}
using ProgressSink = std::function<void(const nlohmann::json& message)>;

// Throws DownloadError, SignatureError or std::runtime_error; the program file is unchanged then.
void replace_program(const Release& release, const PublicKey& key, const std::filesystem::path& program_file,
                     const HttpsOptions& options, const ProgressSink& progress);

}  // namespace pelmora::plugins::updater
