#include "live_chat.h"

#include "pages.h"

#include <memory>
#include <set>

namespace {

using namespace std::chrono_literals;

// An idle stream sends a comment this often, so a page that went away is noticed.
constexpr auto kIdleBeat = 5s;
constexpr const char* kDefaultExtensions = "jpg;jpeg;png;gif;pdf;txt;doc;docx;xls;xlsx;zip";

void sendText(httplib::Response& response, int status, const std::string& text)
{
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(text, "text/plain; charset=utf-8");
}

void sendStatic(httplib::Response& response, std::string_view body, const char* type)
{
    response.set_header("Cache-Control", "no-store");
    response.set_content(std::string(body), type);
}

std::string jsonField(const std::string& name, const std::string& value)
{
    return "\"" + name + "\":\"" + jsonEscape(isValidUtf8(value) ? value : escapeForLog(value)) + "\"";
}

// What an attendant's request makes the chat page send to the launcher, and the line the user
// reads about it.
struct Request {
    std::string notification;
    std::string label;
};

// A field that would change how the launcher splits the notification.
bool splitsFields(const std::string& text)
{
    return text.find('|') != std::string::npos || (!text.empty() && text.front() == '"');
}

std::optional<Request> requestFor(const std::string& action, const httplib::Request& request, std::string& problem)
{
    auto field = [&](const char* name, const std::string& fallback) {
        const std::string value = request.has_param(name) ? request.get_param_value(name) : std::string();
        const std::string chosen = value.empty() ? fallback : value;
        if (splitsFields(chosen))
            problem = std::string("o campo ") + name + " não pode conter | nem começar com aspas";
        return chosen;
    };
    std::optional<Request> made;
    if (action == "open-call") {
        made = Request{"OnOpenCall", "O atendente abriu um chamado."};
    } else if (action == "screenshot") {
        made = Request{"PrintScreenClient", "O atendente pediu uma captura de tela."};
    } else if (action == "file") {
        const std::string extensions = field("extensions", kDefaultExtensions);
        made = Request{"FileUploadClient|" + extensions, "O atendente pediu um arquivo (" + extensions + ")."};
    } else if (action == "vnc") {
        made = Request{"ConnectRemoteAttendantListening|" + field("address", "127.0.0.1:5500") + "|real",
                       "O atendente pediu acesso remoto via VNC."};
    } else if (action == "anydesk") {
        made = Request{"ConnectRemoteAttendantListening||anydesk", "O atendente pediu acesso remoto via AnyDesk."};
    } else if (action == "end-remote") {
        made = Request{"CloseVNCConnection", "O atendente encerrou o acesso remoto."};
    } else if (action == "close") {
        const std::string title = field("title", "Atendimento encerrado");
        const std::string text = field("text", "O atendente encerrou o atendimento.");
        made = Request{"CloseChatWindow|" + title + "|" + text + "|", "O atendente encerrou o atendimento."};
    } else if (action == "rating") {
        made = Request{"CloseChatWindowWithQuery|" + field("question", "Deseja encerrar o atendimento?"),
                       "O atendente pediu a avaliação do atendimento."};
    } else if (action == "refresh") {
        made = Request{"Refresh", "O atendente pediu para atualizar a janela."};
    } else {
        problem = "ação desconhecida: " + action;
    }
    if (!problem.empty())
        return std::nullopt;
    return made;
}

} // namespace

void LiveChat::install(httplib::Server& s)
{
    s.Get("/atendente", [](const httplib::Request&, httplib::Response& response) {
        sendStatic(response, pages::attendantHtml, "text/html; charset=utf-8");
    });
    s.Get("/_static/shared.js", [](const httplib::Request&, httplib::Response& response) {
        sendStatic(response, pages::sharedJs, "text/javascript; charset=utf-8");
    });
    s.Get("/_static/atendente.js", [](const httplib::Request&, httplib::Response& response) {
        sendStatic(response, pages::attendantJs, "text/javascript; charset=utf-8");
    });
    s.Get("/_static/atendente.css", [](const httplib::Request&, httplib::Response& response) {
        sendStatic(response, pages::attendantCss, "text/css; charset=utf-8");
    });
    s.Get("/_chat/stream", [this](const httplib::Request& request, httplib::Response& response) {
        handlePageStream(request, response);
    });
    s.Get("/_attendant/stream", [this](const httplib::Request& request, httplib::Response& response) {
        handleAttendantStream(request, response);
    });
    s.Post("/_attendant/send", [this](const httplib::Request& request, httplib::Response& response) {
        handleAttendantSend(request, response);
    });
    s.Get("/_attendant/transcript", [this](const httplib::Request& request, httplib::Response& response) {
        handleTranscript(request, response);
    });
    s.Get("/_attendant/chats", [this](const httplib::Request&, httplib::Response& response) { handleChats(response); });
}

void LiveChat::pageRecord(const std::string& chat, const std::string& line)
{
    hub_.post(chat, false, "{\"type\":\"page\"," + jsonField("line", line) + "}");
}

std::optional<std::uint64_t> LiveChat::resumePosition(const httplib::Request& request) const
{
    const std::string last = request.get_header_value("Last-Event-ID");
    if (last.empty())
        return std::nullopt;
    const size_t dot = last.find('.');
    if (dot == std::string::npos || last.substr(0, dot) != hub_.instance())
        return 0;
    try {
        return std::min<std::uint64_t>(std::stoull(last.substr(dot + 1)), hub_.lastId());
    } catch (const std::exception&) {
        return 0;
    }
}

std::string LiveChat::data(const ChatHub::Event& event, bool history)
{
    return "{" + jsonField("chat", event.chat) + "," + (history ? "\"history\":true," : "") + event.json.substr(1);
}

// A history event carries no id, so the stream's position stays where the live events begin.
std::string LiveChat::wire(const ChatHub::Event& event, bool history) const
{
    return (history ? std::string() : "id: " + hub_.instance() + "." + std::to_string(event.id) + "\n")
        + "data: " + data(event, history) + "\n\n";
}

void LiveChat::stream(httplib::Response& response, std::uint64_t after, ChatHub::Filter wanted, std::string prelude,
                      std::function<void()> ended)
{
    response.set_header("Cache-Control", "no-store");
    auto position = std::make_shared<std::uint64_t>(after);
    auto pending = std::make_shared<std::string>(std::move(prelude));
    response.set_chunked_content_provider(
        // Exactly this type: the library compresses any other text type, which would hold events back.
        "text/event-stream",
        [this, position, pending, wanted](size_t, httplib::DataSink& sink) {
            std::string out = std::move(*pending);
            pending->clear();
            if (out.empty()) {
                for (const auto& event : hub_.waitAfter(*position, wanted, kIdleBeat)) {
                    out += wire(event);
                    *position = event.id;
                }
                if (hub_.stopped()) {
                    sink.done();
                    return true;
                }
                if (out.empty())
                    out = ": idle\n\n";
            }
            return sink.write(out.data(), out.size());
        },
        [ended](bool) {
            if (ended)
                ended();
        });
}

void LiveChat::handlePageStream(const httplib::Request& request, httplib::Response& response)
{
    const std::string chat = request.get_param_value("chat");
    if (chat.empty())
        return sendText(response, 400, "chat is missing\n");
    const auto resume = resumePosition(request);
    std::string prelude = "retry: 1000\n\n";
    std::uint64_t after;
    if (resume) {
        after = *resume;
    } else {
        // A page that starts afresh sees the conversation so far, and none of the requests again.
        after = hub_.lastId();
        for (const auto& event : hub_.eventsAfter(0, [&](const ChatHub::Event& e) {
                 return e.chat == chat && e.forPage
                     && e.json.find("\"type\":\"attendant-message\"") != std::string::npos;
             }))
            if (event.id <= after)
                prelude += wire(event, true);
        prelude += "id: " + hub_.instance() + "." + std::to_string(after) + "\n\n";
    }
    hub_.post(chat, false, "{\"type\":\"connected\"}");
    log_.add("chat-connected", escapeForLog(chat));
    stream(
        response, after, [chat](const ChatHub::Event& e) { return e.forPage && e.chat == chat; }, prelude,
        [this, chat] {
            hub_.post(chat, false, "{\"type\":\"disconnected\"}");
            log_.add("chat-disconnected", escapeForLog(chat));
        });
}

void LiveChat::handleAttendantStream(const httplib::Request& request, httplib::Response& response)
{
    log_.add("attendant-connected", "");
    stream(
        response, resumePosition(request).value_or(0), [](const ChatHub::Event&) { return true; }, "retry: 1000\n\n",
        [this] { log_.add("attendant-disconnected", ""); });
}

void LiveChat::handleAttendantSend(const httplib::Request& request, httplib::Response& response)
{
    // Its Origin was checked before routing: only this service's own pages speak for the attendant.
    const std::string chat = request.get_param_value("chat");
    const std::string action = request.get_param_value("action");
    if (chat.empty())
        return sendText(response, 400, "falta o chat\n");
    if (action == "message") {
        const std::string text = request.get_param_value("text");
        if (text.empty())
            return sendText(response, 400, "a mensagem está vazia\n");
        hub_.post(chat, true, "{\"type\":\"attendant-message\"," + jsonField("text", text) + "}");
        log_.add("attendant", escapeForLog(chat) + " message " + escapeForLog(text));
        return sendText(response, 200, "ok\n");
    }
    std::string problem;
    const auto made = requestFor(action, request, problem);
    if (!made)
        return sendText(response, 400, problem + "\n");
    hub_.post(chat, true,
              "{\"type\":\"request\"," + jsonField("action", action) + ","
                  + jsonField("notification", made->notification) + "," + jsonField("label", made->label) + "}");
    log_.add("attendant", escapeForLog(chat) + " " + action + " " + escapeForLog(made->notification));
    sendText(response, 200, "ok\n");
}

void LiveChat::handleTranscript(const httplib::Request& request, httplib::Response& response)
{
    const std::string chat = request.get_param_value("chat");
    std::string text;
    for (const auto& event : hub_.eventsAfter(0, [&](const ChatHub::Event& e) { return e.chat == chat; }))
        text += data(event, false) + "\n";
    sendText(response, 200, text);
}

void LiveChat::handleChats(httplib::Response& response)
{
    std::set<std::string> seen;
    std::string text;
    for (const auto& event : hub_.eventsAfter(0, [](const ChatHub::Event&) { return true; }))
        if (seen.insert(event.chat).second)
            text += escapeForLog(event.chat) + "\n";
    sendText(response, 200, text);
}
