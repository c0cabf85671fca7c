#pragma once

#include "certificate.h"
#include "chat_hub.h"
#include "event_log.h"
#include "live_chat.h"

#include <httplib.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct DevServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;
    bool https = false;
    CertificateOptions certificate;
    std::filesystem::path storage;
    std::filesystem::path certificateOut;
    // Further names the service is reached by (a proxy that knows them), besides its bound
    // address and localhost.
    std::vector<std::string> names;
};

enum class UploadMode { Ok, Error500, Drop, Stall, NoMarkers, Slow, Big };
enum class LoginMode { Ok, Error500, Drop, Stall };

// The development chat service: pages, upload endpoint, stored files, event log, switches and the
// live conversation with the attendant.
class DevServer {
public:
    explicit DevServer(DevServerOptions options);
    ~DevServer();

    // Binds the socket; returns the port, or -1 when binding failed.
    int bind();
    // Serves until stop() is called.
    void run();
    // Releases stalled uploads and stops serving; safe from any thread.
    void stop();

    std::string baseAddress() const;
    const std::filesystem::path& certificatePath() const { return options_.certificateOut; }

private:
    struct StoredFile {
        std::string name;
        std::filesystem::path path;
        std::string thumbnail; // JPEG bytes; empty for a file that is not a picture
    };

    void installRoutes();
    void handleLogin(const httplib::Request& request, httplib::Response& response);
    void handleUpload(const httplib::Request& request, httplib::Response& response);
    void answerUploadOk(const httplib::Request& request, httplib::Response& response, const struct MultipartPart& part);
    void handleStoredFile(const httplib::Request& request, httplib::Response& response);
    void handleThumbnail(const httplib::Request& request, httplib::Response& response);
    void handleControl(const httplib::Request& request, httplib::Response& response);
    void handlePageLog(const httplib::Request& request, httplib::Response& response);
    void handleServicePage(const httplib::Request& request, httplib::Response& response);
    std::string requestBase(const httplib::Request& request) const;
    // The Host values this service answers: each of its names with its port.
    bool isOwnHost(const std::string& host) const;
    // Whether a request that can change the service's state comes from one of its own pages.
    bool isFromOwnPage(const httplib::Request& request) const;

    DevServerOptions options_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = -1;
    EventLog log_;
    ChatHub hub_;
    LiveChat live_{hub_, log_};

    std::mutex mutex_;
    std::condition_variable modeChanged_;
    UploadMode mode_ = UploadMode::Ok;
    LoginMode loginMode_ = LoginMode::Ok;
    bool stopping_ = false;
    int nextFileId_ = 1;
    std::map<int, StoredFile> files_;
};
