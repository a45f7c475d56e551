/*
 * Defines the supported Intel families: how a part number is recognised, and which memories and
 * patterns each family offers. Each parse function holds a part number against one pattern, and
 * the constructor passes these functions to FPGADevice in a table together with a sample part and
 * a feature list. Cyclone 10 fills two rows, because its GX and LP variants have different
 * memories.
 */
#include "tsvl/scl/arch/intel/IntelDevice.h"

#include "tsvl/scl/arch/intel/GLOBAL.h"
#include "tsvl/scl/arch/intel/MLAB.h"
#include "tsvl/scl/arch/intel/eSRAM.h"

namespace tsvl::scl::arch::intel {

namespace {

// The vendor's ordering codes: series and variant, density, package, temperature and speed grade.
constexpr auto AGILEX = R"(AG(F|I|M)(A|B|C|D)(\d\d\d)(R\d\d.)(\d)(E|I)(\d)(V|E|F|X).*)";
// The groups take the sample part 10AX115U1F45I1SG apart as X, 115, U, 1, F, 45, I, 1, S, G; only
// the ES suffix is optional.
constexpr auto ARRIA_10 = R"(10A(X|T)(\d\d\d)(C|E|H|K|N|R|S|U)(\d)(F|U)(\d\d)(I|E|M)(\d)(H|S|L|V)(G|N|P)(ES)?)";
// The density may end in M in place of a digit, as the "10M" in 1SG10MLN1F74I1VG does. Whatever
// follows the last group is accepted.
constexpr auto STRATIX_10 = R"(1S(G|X)(\d\d[M\d])(L|H)(H|N|U)(\d)F(\d\d)(I|E|C)(\d)(V|L|X)(G|P).*)";
// The first group is the variant letter that the two predicates below compare with.
constexpr auto CYCLONE_10 = R"(10C(X|L)(\d\d\d)(Y|Z)(F|E|U|M)(\d\d\d)(I|C|A)(\d)(G)?(ES)?)";
// The package number has two or three digits, and the suffix may be absent: 10M50DAF672I6 has 672
// and ends with the speed grade.
constexpr auto MAX_10 = R"(10M(\d\d)(SC|SA|DC|DF|DA)(V|E|M|U|F)(\d\d\d?)(I|C|A)(\d)(G|ES|P)?)";

// A part number that does not match yields an empty optional, which never equals a character, so
// the result is false without a separate test.
bool isCyclone10Gx(const std::string& device) {
    return parseCyclone10DeviceString(device) == 'X';
}

bool isCyclone10Lp(const std::string& device) {
    return parseCyclone10DeviceString(device) == 'L';
}

} // namespace

bool parseAgilexDeviceString(const std::string& device) {
    return matchDeviceString(device, AGILEX).has_value();
}

bool parseArria10DeviceString(const std::string& device) {
    return matchDeviceString(device, ARRIA_10).has_value();
}

bool parseStratix10DeviceString(const std::string& device) {
    return matchDeviceString(device, STRATIX_10).has_value();
}

bool parseMax10DeviceString(const std::string& device) {
    return matchDeviceString(device, MAX_10).has_value();
}

std::optional<char> parseCyclone10DeviceString(const std::string& device) {
    return matchDeviceString(device, CYCLONE_10);
}

// The strings in a family's list are the feature names above, so renaming a feature means changing
// both places. The two Cyclone 10 rows share their name and differ in predicate and memories: M9K
// alone for LP, MLAB and M20K for GX.
IntelDevice::IntelDevice()
    : FPGADevice(
          {.vendor = "intel",
           .defaultFamily = "Cyclone 10",
           .features = {{"MLAB", addMemory<MLAB>},
                        {"M9K", addMemory<M9K>},
                        {"M20K", addMemory<M20K>},
                        {"eSRAM", addMemory<eSRAM>},
                        {"GLOBAL", addPattern<GLOBALPattern>}},
           .families = {{"Agilex", "AGFA012R24B1E1V", parseAgilexDeviceString, {"MLAB", "M20K", "GLOBAL"}},
                        {"Arria 10", "10AX115U1F45I1SG", parseArria10DeviceString, {"MLAB", "M20K", "GLOBAL"}},
                        {"Stratix 10", "1SG10MLN1F74I1VG", parseStratix10DeviceString, {"MLAB", "M20K", "GLOBAL"}},
                        {"Cyclone 10", "10CX220YF780I5G", isCyclone10Gx, {"MLAB", "M20K", "GLOBAL"}},
                        {"Cyclone 10", "", isCyclone10Lp, {"M9K", "GLOBAL"}},
                        {"MAX 10", "10M50DAF672I6", parseMax10DeviceString, {"M9K", "GLOBAL"}}}}) {}

} // namespace tsvl::scl::arch::intel
