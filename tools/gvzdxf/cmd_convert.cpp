// gvzdxf convert: load drawings and save them again, one or many, on N threads.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "kit/GvzKitHost.h"
#include "tools/gvzdxf/Cli.h"
#include "tools/gvzdxf/Messages.h"
#include "tools/gvzdxf/ProgressBar.h"
#include "tools/gvzdxf/StopSignal.h"

namespace fs = std::filesystem;

namespace {

struct Job {
  std::string in;
  std::string out;
  bool done = false;
  bool ok = false;
  bool outOfMemory = false;  // failed with error 3
};

// True when both names reach the same file (an output must never replace its input).
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  bool same = fs::equivalent(a, b, error);
  return !error && same;
}

// Converts one file on the calling thread; the plug-in and the kit's error status
// share nothing with other threads. Returns the message to print; none for a load that ran
// out of memory beside others, which runs again alone (the reason is looked for then, and
// looking takes memory too).
std::string ConvertOne(const PluginApi& api, const CommandLine& line, bool alone, Job* job) {
  if (SameFile(job->in, job->out)) {
    return "gvzdxf: " + job->in + ": not converted: the output would replace the input";
  }
  std::string message;
  HGLOBAL image = api.fileLoad(job->in.c_str(), line.width, line.height, 0, 0, 0, 0);
  if (image == nullptr) {
    job->outOfMemory = GetErrorStatus() == 3;
    return job->outOfMemory && !alone ? std::string() : DescribeFailure(job->in, "load");
  }
  int32_t saved = api.fileSave(job->out.c_str(), image, 0, 0, 0, 0);
  if (saved == 0) {
    message = DescribeFailure(job->out, "save");
    job->outOfMemory = GetErrorStatus() == 3;
  }
  _GVFreeVectImage(image);
  if (saved == 0) return message;
  job->ok = true;
  return job->in + " -> " + job->out;
}

// The jobs of the command line: IN and OUT, or each input into --out-dir. False after a
// usage error (its status in *status): two inputs of one name.
bool PlanJobs(const CommandLine& line, std::vector<Job>* jobs, int* status) {
  if (line.outDir.empty()) {
    if (line.files.size() != 2) {
      *status = UsageError("convert", "convert needs IN and OUT, or --out-dir DIR and inputs");
      return false;
    }
    jobs->push_back(Job{line.files[0], line.files[1]});
    return true;
  }
  if (line.files.empty()) {
    *status = UsageError("convert", "convert needs at least one input");
    return false;
  }
  std::map<std::string, std::string> outputs;  // output name -> the input that makes it
  for (const std::string& in : line.files) {
    std::string out = (fs::path(line.outDir) / fs::path(in).filename()).string();
    auto [it, fresh] = outputs.emplace(out, in);
    if (!fresh) {
      *status = UsageError(
          "convert", "'" + it->second + "' and '" + in + "' would both be " + "written to " + out);
      return false;
    }
    jobs->push_back(Job{in, out});
  }
  return true;
}

// Makes --out-dir when it is not there; false after saying why.
bool MakeOutDir(const std::string& dir) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (!error) return true;
  std::fprintf(stderr, "gvzdxf: %s: cannot make the directory: %s\n", dir.c_str(),
               error.message().c_str());
  return false;
}

// Converts the jobs on `threads` threads, printing each result as it is done. A job that
// ran out of memory beside others is run again alone once they are done, so that --jobs
// never changes what a file gives: the memory of a 32-bit process is shared by all its
// threads. A stop leaves the jobs not started undone.
void ConvertAll(const PluginApi& api, const CommandLine& line, int threads,
                std::vector<Job>* jobs) {
  BatchProgress progress(threads > 1 ? static_cast<int>(jobs->size()) : 0);
  progress.Start();
  std::vector<size_t> again;
  std::mutex againMutex;
  auto report = [&](const Job& job, const std::string& message) {
    progress.FileDone([&]() {
      std::fprintf(job.ok ? stdout : stderr, "%s\n", message.c_str());
      std::fflush(job.ok ? stdout : stderr);
    });
  };
  std::atomic<size_t> next{0};
  auto work = [&]() {
    for (;;) {
      if (StopWasRequested()) return;
      size_t i = next.fetch_add(1);
      if (i >= jobs->size()) return;
      Job& job = (*jobs)[i];
      std::string message = ConvertOne(api, line, threads <= 1, &job);
      if (threads > 1 && job.outOfMemory) {
        std::lock_guard<std::mutex> hold(againMutex);
        again.push_back(i);
        continue;
      }
      job.done = true;
      report(job, message);
    }
  };
  if (threads <= 1) {
    work();
    return;
  }
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
  std::sort(again.begin(), again.end());
  for (size_t i : again) {
    if (StopWasRequested()) break;
    Job& job = (*jobs)[i];
    std::string message = ConvertOne(api, line, true, &job);
    job.done = true;
    report(job, message);
  }
}

}  // namespace

int RunConvert(PluginApi* plugin, const std::vector<std::string>& args) {
  CommandLine line;
  int status = kExitOk;
  if (!ParseCommandLine("convert", args, kOptSize | kOptOutDir | kOptJobs, &line, &status)) {
    return status;
  }
  if (line.help) {
    PrintCommandHelp("convert", kHelpOnStdout);
    return kExitOk;
  }
  std::vector<Job> jobs;
  if (!PlanJobs(line, &jobs, &status)) return status;
  if (!OpenPlugin(plugin)) return kExitFailed;
  if (!line.outDir.empty() && !MakeOutDir(line.outDir)) return kExitFailed;

  const int threads =
      line.jobs < static_cast<int>(jobs.size()) ? line.jobs : static_cast<int>(jobs.size());
  // The kit's bar shows one operation at a time; with threads one bar counts the files.
  if (threads > 1) GvzSetProgressBar(kGvzBarOff);
  ConvertAll(*plugin, line, threads, &jobs);
  if (threads > 1) GvzSetProgressBar(kGvzBarOn);

  size_t skipped = 0;
  for (const Job& job : jobs) {
    if (!job.ok) status = kExitFailed;
    if (!job.done) ++skipped;
  }
  if (skipped != 0) {
    std::fprintf(stderr, "gvzdxf: stopped; %u file(s) not converted\n",
                 static_cast<unsigned>(skipped));
  }
  return status;
}
