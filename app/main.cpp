// Process entry. Until the windows exist, it runs the start-up checks and shows the first
// question's text.
#include "data/Settings.h"
#include "engine/Level.h"
#include "ui/MessageBoxQt.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdlib>

namespace {
struct EndAtOnce : quib::ProcessEndPort {
    void EndNow() override { std::exit(0); }
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    quib::Game game;
    quib::MessageBoxQt messages;
    EndAtOnce end;
    if (!quib::LoadSettings(game, messages, end))
        return 0;
    auto question = quib::ReadQuestion(quib::DataFile(game.state, quib::LevelFileName(1)), 1);
    QMessageBox::information(nullptr, "QuibGame",
                             question ? QString::fromStdString(quib::Cp1252ToUtf8(question->QuestionText.Str()))
                                      : QStringLiteral("(Level001.qib fehlt)"));
    quib::SaveSettings(game);
    return 0;
}
