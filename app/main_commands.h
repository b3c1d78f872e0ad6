#pragma once
// The main window's command table: each row maps a command id, or a run of consecutive ids, to the
// handler that carries it out. Rows stand in command-id order; a new command is one more row.
#include <span>

class MainWindow;
struct AppSettings;
class AppState;
struct DocumentSession;

// What a handler works with: the window, the application state and the command that was chosen.
struct MainCommandContext {
    MainWindow& window;
    AppState& app;
    DocumentSession& session;
    AppSettings& settings;
    int id;
};

struct MainCommandRow {
    int first;
    int last;  // the same as first for a single command
    void (*run)(const MainCommandContext& c);
};

std::span<const MainCommandRow> mainCommandRows();
// The row of a command; null when the table does not hold it.
const MainCommandRow* mainCommandFor(int id);
