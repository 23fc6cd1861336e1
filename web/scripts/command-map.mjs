// Prints the page's command map (src/bridge/commands.ts) as one line of JSON:
// every command's name with the names of its arguments, as the type checker
// resolves them (intersections and shared filters included). The program's
// command table is compared with it by tests/dispatch/command_map_test.cpp.
import path from "node:path";
import ts from "typescript";

const web = path.resolve(import.meta.dirname, "..");
const file = path.join(web, "src/bridge/commands.ts");
const config = ts.getParsedCommandLineOfConfigFile(path.join(web, "tsconfig.json"), {}, {
  ...ts.sys,
  onUnRecoverableConfigFileDiagnostic: (d) => {
    throw new Error(ts.flattenDiagnosticMessageText(d.messageText, "\n"));
  },
});
const program = ts.createProgram([file], config.options);
const checker = program.getTypeChecker();
const map = program
  .getSourceFile(file)
  .statements.find((s) => ts.isInterfaceDeclaration(s) && s.name.text === "Commands");
if (!map) throw new Error("src/bridge/commands.ts declares no interface Commands");

const out = {};
for (const command of checker.getPropertiesOfType(checker.getTypeAtLocation(map.name))) {
  const args = checker.getPropertyOfType(checker.getTypeOfSymbolAtLocation(command, map), "args");
  if (!args) throw new Error(`the command ${command.name} has no args member`);
  out[command.name] = checker
    .getPropertiesOfType(checker.getTypeOfSymbolAtLocation(args, map))
    .map((a) => a.name)
    .sort();
}
console.log(JSON.stringify(out));
