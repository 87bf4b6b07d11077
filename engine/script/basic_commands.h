#pragma once

#include "engine/script/script_commands.h"

namespace tommerly::engine {

class Log;

// The commands every script has:
//   wait N      let N frames pass
//   sleep S     let S seconds pass (of frame time)
//   log TEXT    write an information line "[script] TEXT"
//   quit        end the run
class BasicCommands : public ScriptCommands {
  public:
    explicit BasicCommands(Log& log) : _log(log) {}

    bool Knows(std::string_view verb) const override;
    std::optional<std::string> Check(const ScriptLine& line) const override;
    ScriptStep Run(const ScriptLine& line, const ScriptTick& tick, double dt) override;

  private:
    Log& _log;
};

}  // namespace tommerly::engine
