// The terminal's keys: the byte sequences of xterm (with modifiers), VT220, rxvt, the Linux
// console, tmux and screen, with the terminal database's for TERM, decoded to the PC keys the
// window host gives too; answers to questions dropped; anything else unknown one key still.
#include <gtest/gtest.h>

#include <ostream>

#include "hosts/terminal/input/keys.h"
#include "hosts/pc_keys.h"
#include "hosts/terminal/description/type.h"
#include "machine/key_queue.h"
#include "test_support.h"

namespace velmo {
namespace {

// Runs a terminal's byte sequences through TerminalKeyDecoder and checks the PC keys that come
// out. The table cases go through Decode, which feeds all bytes at once, flushes what is left
// pending and takes the keys. The test of partial sequences drives the decoder itself and never
// flushes, so it can see input being held between reads. The last test calls PcKey and
// ModifiersOfParameter directly and ties them to the same scan codes the table expects.
struct DecodeCase {
  const char* name;
  const char* term;  // whose database entry the decoder knows; nullptr for none
  std::string bytes;
  // One string for each key expected, in order; an empty list means the bytes must give no key at
  // all.
  std::vector<std::string> keys;
};

void PrintTo(const DecodeCase& testCase, std::ostream* out) { *out << testCase.name; }

// The flush stands for the moment when no more bytes follow. Without it a lone ESC, or a sequence
// cut short such as ESC [1;5, would stay pending and TakeKeys would not return it.
std::vector<std::string> Decode(const char* term, const std::string& bytes) {
  // With no terminal name the decoder gets an empty set of sequences, so those cases show what it
  // knows by itself. Cases that name linux, vt52 or xterm add that database entry's sequences.
  TerminalKeyDecoder decoder(term != nullptr ? DescribeTerminal(term, nullptr, nullptr, nullptr).keySequences
                                             : TerminalKeyDecoder::Sequences{});
  decoder.Feed(bytes);
  decoder.FlushPending();
  return decoder.TakeKeys();
}

class KeyDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(KeyDecoding, GivesThePcKeys) { EXPECT_EQ(Decode(GetParam().term, GetParam().bytes), GetParam().keys); }

std::string Scan(int code) { return ExtendedKey(code); }

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyDecoding,
    ::testing::Values(
        DecodeCase{"Characters", nullptr, "aZ1", {"a", "Z", "1"}},
        DecodeCase{"EnterTabBackspace", nullptr, "\r\t\x7f\b", {"\r", "\t", "\b", "\b"}},
        DecodeCase{"LineFeedIsCtrlJ", nullptr, "\n", {"\n"}},
        DecodeCase{"ControlCodes", nullptr, "\x01\x1a", {"\x01", "\x1a"}},
        DecodeCase{"CtrlSpaceIsZeroThree", nullptr, std::string(1, '\0'), {Scan(3)}},
        DecodeCase{"LoneEsc", nullptr, "\x1b", {"\x1b"}},
        DecodeCase{"TwoEscs", nullptr, "\x1b\x1b", {"\x1b", "\x1b"}},
        // Esc and a character in one read: Alt with the key that types it (one sent by the
        // terminal alone, Alt+[ or Alt+O, begins a sequence and is Alt once nothing follows).
        DecodeCase{"EscAndCharacterAreAlt", nullptr, "\x1bx\x1bZ\x1b!\x1b\r\x1b\x7f\x1b\x11", {Scan(45), Scan(44), Scan(120), Scan(28), Scan(14), Scan(16)}},
        DecodeCase{"AltBracketAlone", nullptr, "\x1b[", {Scan(26)}},
        DecodeCase{"EscAndNulAreAltWithTwo", nullptr, std::string("\x1b\0", 2), {Scan(121)}},  // Alt+Ctrl+2
        DecodeCase{"AltShiftOAlone", nullptr, "\x1bO", {Scan(24)}},
        DecodeCase{"AltShiftXAlone", nullptr, "\x1bX", {Scan(45)}},
        DecodeCase{"AltWithACharacterOutsideAsciiIsNoKey", nullptr, "\x1b\xC3\xA9", {}},
        DecodeCase{"Utf8InTheDisplaysCharacterSet", nullptr, "\xC3\xA9\xC2\xA3", {"\x82", "\x9C"}},  // é £
        DecodeCase{"CharacterTheDisplayLacksIsNoKey", nullptr, "\xE2\x82\xAC" "a", {"a"}},   // €
        DecodeCase{"BrokenUtf8IsUnknown", nullptr, "\xC3x", {UnknownKey(), "x"}},
        DecodeCase{"ArrowsCsiAndSs3", nullptr, "\x1b[A\x1bOB\x1b[C\x1b[D", {Scan(72), Scan(80), Scan(77), Scan(75)}},
        DecodeCase{"EditingKeysVt220", nullptr, "\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[1~\x1b[4~",
                   {Scan(82), Scan(83), Scan(73), Scan(81), Scan(71), Scan(79)}},
        DecodeCase{"HomeEndXterm", nullptr, "\x1b[H\x1b[F\x1bOH\x1bOF", {Scan(71), Scan(79), Scan(71), Scan(79)}},
        DecodeCase{"HomeEndRxvt", nullptr, "\x1b[7~\x1b[8~", {Scan(71), Scan(79)}},
        DecodeCase{"FunctionKeys", nullptr, "\x1bOP\x1bOS\x1b[15~\x1b[21~", {Scan(59), Scan(62), Scan(63), Scan(68)}},
        DecodeCase{"F11AndF12", nullptr, "\x1b[23~\x1b[24~", {Scan(133), Scan(134)}},
        DecodeCase{"ShiftTab", nullptr, "\x1b[Z", {Scan(15)}},
        DecodeCase{"XtermShiftCtrlAltFunctionKeys", nullptr, "\x1b[1;2P\x1b[15;5~\x1b[1;3S\x1b[24;2~\x1b[23;5~",
                   {Scan(84), Scan(98), Scan(107), Scan(136), Scan(137)}},
        DecodeCase{"XtermCtrlAndAltCursorKeys", nullptr, "\x1b[1;5A\x1b[1;5D\x1b[1;3B\x1b[5;5~\x1b[3;3~\x1b[1;5H",
                   {Scan(141), Scan(115), Scan(160), Scan(132), Scan(163), Scan(119)}},
        DecodeCase{"ShiftedCursorKeysAreTheKeys", nullptr, "\x1b[1;2A\x1b[1;2F", {Scan(72), Scan(79)}},
        DecodeCase{"AltWinsOverCtrlAndShift", nullptr, "\x1b[1;8P", {Scan(104)}},
        DecodeCase{"RxvtShiftArrowsAndCtrlArrows", nullptr, "\x1b[a\x1bOd", {Scan(72), Scan(115)}},
        DecodeCase{"RxvtModifiedFunctionKeys", nullptr, "\x1b[11^\x1b[2$\x1b[25~\x1b[34~\x1b[23$",
                   {Scan(94), Scan(82), Scan(86), Scan(93), Scan(135)}},
        DecodeCase{"RxvtAltAsALeadingEsc", nullptr, "\x1b\x1b[A\x1b\x1bOP", {Scan(152), Scan(104)}},
        DecodeCase{"LinuxConsoleF1ToF5", nullptr, "\x1b[[A\x1b[[E", {Scan(59), Scan(63)}},
        DecodeCase{"LinuxConsoleShiftTabFromTheDatabase", "linux", "\x1b\t", {Scan(15)}},
        DecodeCase{"Vt52ArrowsFromTheDatabase", "vt52", "\x1b" "A\x1b" "D", {Scan(72), Scan(75)}},
        DecodeCase{"XtermDatabaseAgrees", "xterm", "\x1bOA\x1b[1;5C\x1b[23~", {Scan(72), Scan(116), Scan(133)}},
        DecodeCase{"KeypadInApplicationMode", nullptr, "\x1bOp\x1bOy\x1bOM\x1bOk", {"0", "9", "\r", "+"}},
        DecodeCase{"KeypadCentre", nullptr, "\x1b[E\x1b[G", {Scan(76), Scan(76)}},
        DecodeCase{"ModifyOtherKeysAndCsiU", nullptr, "\x1b[27;5;97~\x1b[97;5u\x1b[9;2u", {"\x01", "\x01", Scan(15)}},
        DecodeCase{"ModifyOtherKeysAndCsiUWithAlt", nullptr, "\x1b[27;3;113~\x1b[113;3u\x1b[49;7u\x1b[127;3u",
                   {Scan(16), Scan(16), Scan(120), Scan(14)}},
        DecodeCase{"AnswersAreNoKeys", nullptr,
                   "\x1b[?62;4c\x1b[6;16;8t\x1b_Gi=31;OK\x1b\\\x1b[24;80R\x1b[>1;2c\x1bP1$r0m\x1b\\\x1b]11;rgb:0/0/0\a",
                   {}},
        DecodeCase{"UnknownSequenceIsOneKey", nullptr, "\x1b[99~a\x1bO~", {UnknownKey(), "a", UnknownKey()}},
        DecodeCase{"UnfinishedSequenceIsOneKey", nullptr, "\x1b[1;5", {UnknownKey()}}),
    testing::CaseName());

// Runs once without database sequences and once with xterm's, since waiting for the rest has to
// work whether or not the decoder also has a list to match against.
TEST(KeyDecodingTest, APartialSequenceWaitsForItsRestAcrossReads) {
  for (const char* term : {static_cast<const char*>(nullptr), "xterm"}) {
    TerminalKeyDecoder decoder(term != nullptr ? DescribeTerminal(term, nullptr, nullptr, nullptr).keySequences
                                               : TerminalKeyDecoder::Sequences{});
    // The pieces build up ESC [24;5, which the closing tilde completes. After each piece there
    // must be no key and something pending; a decoder that gave up early would report a lone ESC
    // or an unknown key here.
    for (const std::string piece : {"\x1b", "[", "2", "4", ";5"}) {
      decoder.Feed(piece);
      EXPECT_TRUE(decoder.TakeKeys().empty()) << piece;
      EXPECT_TRUE(decoder.HasPending());
    }
    // One read both ends a sequence and begins a character. The tilde completes F12 with parameter
    // 5 (5 - 1 = 4, ctrl), giving 138, while the UTF-8 lead byte must be held and not reported as
    // an unknown key.
    decoder.Feed("~\xC3");
    EXPECT_EQ(decoder.TakeKeys(), std::vector<std::string>{ExtendedKey(138)}) << "Ctrl+F12";
    // The second byte completes é, which is 0x82 in the display's character set, as in the table
    // above.
    decoder.Feed("\xA9");
    EXPECT_EQ(decoder.TakeKeys(), std::vector<std::string>{"\x82"});
  }
}

// Alt sends Esc and its character in one write; an Esc that ends a read is the Esc key, and a
// character in a later read a key of its own.
TEST(KeyDecodingTest, EscAndACharacterInSeparateReadsAreTwoKeys) {
  TerminalKeyDecoder decoder{TerminalKeyDecoder::Sequences{}};
  decoder.Feed("a\x1b");
  decoder.Feed("q");
  decoder.Feed("\x1b");
  decoder.Feed("\x1bq");  // the first Esc ended a read; the second came with its q
  decoder.FlushPending();
  EXPECT_EQ(decoder.TakeKeys(), (std::vector<std::string>{"a", "\x1b", "q", "\x1b", ExtendedKey(16)}));
}

// Every PC key without a character that the window host gives, the terminal gives with the same
// scan code: the two hosts agree.
TEST(PcKeysTest, HaveThePcKeyboardsScanCodes) {
  EXPECT_EQ(PcKey(NamedKey::kF11), ExtendedKey(133));
  EXPECT_EQ(PcKey(NamedKey::kF12), ExtendedKey(134));
  EXPECT_EQ(PcKey(NamedKey::kBackTab), ExtendedKey(15));
  // The three flags are shift, alt and ctrl in that order, as the codes show: F1 with the first is
  // 84, F10 with the second is 113 and F10 with the third is 103.
  EXPECT_EQ(PcKey(NamedKey::kF1, {true, false, false}), ExtendedKey(84));
  EXPECT_EQ(PcKey(NamedKey::kF10, {false, false, true}), ExtendedKey(103));
  EXPECT_EQ(PcKey(NamedKey::kF10, {false, true, false}), ExtendedKey(113));
  EXPECT_EQ(PcKey(NamedKey::kF12, {false, true, false}), ExtendedKey(140));
  EXPECT_EQ(PcKey(NamedKey::kDelete, {false, false, true}), ExtendedKey(147));
  EXPECT_EQ(PcKey(NamedKey::kPageDown, {false, true, false}), ExtendedKey(161));
  // Parameter 6 less 1 is 5, which is shift 1 plus ctrl 4.
  EXPECT_EQ(ModifiersOfParameter(6).shift, true);
  EXPECT_EQ(ModifiersOfParameter(6).ctrl, true);
  // Parameter 9 less 1 is 8, xterm's bit for Meta, with the alt bit 2 not set.
  EXPECT_EQ(ModifiersOfParameter(9).alt, true) << "Meta counts as Alt";
}

}  // namespace
}  // namespace velmo
