/*
 * Builds the import hash cases. Each case pairs a crafted image with the expected comma-joined
 * module.function text, or with nullopt where no text is expected. Images come from TwoSections,
 * with the imports placed at the start of a 0x20000-byte second section. Small helpers build
 * numbered modules and their expected text, and runs of modules with no functions.
 */
#include "support/import_hash_cases.h"

#include "support/directory_test_image.h"
#include "support/pe_builder.h"

namespace zentara::testing {
namespace {

// A function imported by name, with no ordinal.
ImportFunctionContent ByName(std::string name) { return {std::nullopt, 0, std::move(name)}; }
ImportFunctionContent ByOrdinal(std::uint16_t ordinal) { return {ordinal, 0, {}}; }

std::vector<std::uint8_t> WithImports(const std::vector<ImportModuleContent>& modules,
                                      bool pe32Plus = false) {
  // Imports start at kRdata; 0x20000 bytes leave room for the 6000-function budget case.
  return TwoSections(pe32Plus, RdataOf(0x20000)).Imports(kRdata, modules).Build();
}

// Modules a.dll, b.dll... of the given numbers of functions, named f0, f1...
std::vector<ImportModuleContent> NumberedModules(const std::vector<std::size_t>& functions) {
  std::vector<ImportModuleContent> modules;
  for (std::size_t m = 0; m < functions.size(); ++m) {
    ImportModuleContent& module = modules.emplace_back();
    // Module m gets the letter 'a' + m, so the first two are a.dll and b.dll.
    module.Name = std::string(1, static_cast<char>('a' + m)) + ".dll";
    for (std::size_t f = 0; f < functions[m]; ++f) {
      module.Functions.push_back(ByName("f" + std::to_string(f)));
    }
  }
  return modules;
}

// The text of a numbered module's first `count` functions, after `text`.
std::string NumberedText(const std::string& module, std::size_t count, std::string text = {}) {
  for (std::size_t f = 0; f < count; ++f) {
    // A comma goes between entries, including between the passed-in text and the first new entry,
    // so calls can chain as in the budget case.
    if (!text.empty()) text += ",";
    text += module + ".f" + std::to_string(f);
  }
  return text;
}

std::vector<ImportModuleContent> EmptyModules(std::size_t count) {
  std::vector<ImportModuleContent> modules;
  for (std::size_t m = 0; m < count; ++m) {
    modules.push_back({"empty" + std::to_string(m) + ".dll", {}});
  }
  return modules;
}

std::vector<ImportModuleContent> Followed(std::vector<ImportModuleContent> modules,
                                          const ImportModuleContent& last) {
  modules.push_back(last);
  return modules;
}

}  // namespace

std::vector<ImportHashCase> ImportHashCases() {
  // WS2_32.dll comes twice, once with .dll and once as the bare ws2_32, so the expected text can
  // show that ordinals resolve differently for the two.
  const std::vector<ImportModuleContent> ordinals = {
      {"WS2_32.dll", {ByOrdinal(1), ByOrdinal(115), ByOrdinal(999), ByName("WSAIoctl")}},
      {"wsock32.DLL", {ByOrdinal(3)}},
      {"OLEAUT32.dll", {ByOrdinal(2), ByOrdinal(9)}},
      {"ws2_32", {ByOrdinal(1)}},
      {"MSVCRT.dll", {ByOrdinal(5)}},
  };
  // Some ordinals turn into names, while others stay as ordN: 999 under ws2_32, 1 under the bare
  // ws2_32 and 5 under msvcrt.
  const std::string ordinalText =
      "ws2_32.accept,ws2_32.wsastartup,ws2_32.ord999,ws2_32.wsaioctl,wsock32.closesocket,"
      "oleaut32.sysallocstring,oleaut32.variantclear,ws2_32.ord1,msvcrt.ord5";
  const ImportModuleContent late = {"late.dll", {ByName("Fn")}};
  // Expected text is lower case. The extensions .dll, .ocx and .sys are dropped, while .exe stays
  // and only the last extension goes. Modules with no name or no functions add nothing. Modules
  // with odd names become *invalid*. Functions with spaces or odd bytes, empty names and ordinal 0
  // are left out, and a 300-letter name is kept whole. Five function-less modules before late.dll
  // still let it through, but six end the walk. Delay-loaded imports alone give no text.
  return {
      {"names, extensions and case",
       WithImports({
           {"KERNEL32.dll", {ByName("GetProcAddress"), ByName("LoadLibraryA")}},
           {"Comctl.OCX", {ByName("InitCommonControls")}},
           {"Driver.Sys", {ByName("Fn")}},
           {"Prog.exe", {ByName("Fn")}},
           {"noext", {ByName("Fn")}},
           {"double.dll.DLL", {ByName("Fn")}},
           {"dir\\sub.dll", {ByName("Fn")}},
           {"NoLookup.dll", {ByName("FromAddressTable")}, false},
       }),
       "kernel32.getprocaddress,kernel32.loadlibrarya,comctl.initcommoncontrols,driver.fn,"
       "prog.exe.fn,noext.fn,double.dll.fn,dir\\sub.fn,nolookup.fromaddresstable"},
      {"ordinals, PE32", WithImports(ordinals), ordinalText},
      {"ordinals, PE32+", WithImports(ordinals, true), ordinalText},
      {"what pefile leaves out",
       WithImports({
           {"EMPTY.dll", {}},
           {"", {ByName("NoModuleName")}},
           {"bad name.dll", {ByName("Fn")}},
           {"odd\xE9.dll", {ByName("Fn")}},
           {"ok.dll",
            {ByName("with space"), ByName(""), ByOrdinal(0), ByName("Kept"), ByName("caf\xE9"),
             ByName("??0Foo@@QAE@XZ"), ByName("name-with-dash")}},
           {"invalid.dll", {ByName("only odd!")}},
           {"long.dll", {ByName(std::string(300, 'A'))}},
       }),
       "*invalid*.fn,*invalid*.fn,ok.kept,ok.??0foo@@qae@xz,long." + std::string(300, 'a')},
      {"five modules without functions", WithImports(Followed(EmptyModules(5), late)), "late.fn"},
      {"six modules without functions end the walk", WithImports(Followed(EmptyModules(6), late)),
       std::nullopt},
      // a: 3000 entries in each table and a closing zero, 6002 in all; b gets the 2191 left.
      {"the budget of lookup entries", WithImports(NumberedModules({3000, 3000})),
       NumberedText("b", 2191, NumberedText("a", 3000))},
      {"delay-loaded imports only",
       TwoSections().DelayImports(kRdata, {{"USER32.dll", {ByName("MessageBoxW")}}}).Build(),
       std::nullopt},
  };
}

}  // namespace zentara::testing
