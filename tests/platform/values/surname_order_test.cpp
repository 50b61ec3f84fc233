// The one order of people by surname: accented letters with their base
// letters, capitals and small letters alike, then first name, then number.

#include "platform/values/surname_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/values/text.h"

namespace {

struct Person {
    std::string last, first;
    int number = 0;
};

std::vector<std::string> Order(std::vector<Person> people) {
    tv::SortBySurname(
        people, [](const Person& p) { return tv::MakeSurnameSortKey(p.last, p.first, p.number); });
    std::vector<std::string> out;
    for (const Person& p : people)
        out.push_back(p.last + "/" + p.first + "/" + std::to_string(p.number));
    return out;
}

// Ó, Ní and Mac names file with their base letters, whatever the index on
// disk (byte order of the upper-cased surname) puts after Z.
TEST(SurnameOrder, IrishAndAccentedSurnamesFileWithTheirBaseLetters) {
    const std::vector<Person> people = {
        {"Wisniewski", "Piotr", 7}, {"Ó Briain", "Seán", 3},    {"Ní Bhriain", "Aoife", 2},
        {"byrne", "Liam", 9},       {"MacCarthy", "Dara", 5},   {"Ó Súilleabháin", "Seán", 1},
        {"Zieliński", "Ola", 8},    {"Mac Giolla", "Nuala", 6}, {"Nolan", "Ann", 4},
        {"Øverby", "Kari", 10},     {"Ærø", "Jens", 11},        {"Adams", "Zoe", 12},
    };
    EXPECT_EQ(Order(people), (std::vector<std::string>{
                                 "Adams/Zoe/12", "Ærø/Jens/11", "byrne/Liam/9",
                                 "Mac Giolla/Nuala/6", "MacCarthy/Dara/5", "Ní Bhriain/Aoife/2",
                                 "Nolan/Ann/4", "Ó Briain/Seán/3", "Ó Súilleabháin/Seán/1",
                                 "Øverby/Kari/10", "Wisniewski/Piotr/7", "Zieliński/Ola/8"}));
}

// People whose surnames differ only in accents, capitals or the blanks
// around them are one surname: the first name decides, then the number.
TEST(SurnameOrder, TheSameSurnameGoesByFirstNameThenNumber) {
    const std::vector<Person> people = {
        {"O BRIAIN", "Sean", 40}, {"Ó Briain", "seán", 4},  {"o briain  ", "Áine", 17},
        {"Ó Briain", "Seán", 2},  {"  Ó Briain", "Zoë", 1},
    };
    EXPECT_EQ(Order(people),
              (std::vector<std::string>{"o briain  /Áine/17", "Ó Briain/Seán/2", "Ó Briain/seán/4",
                                        "O BRIAIN/Sean/40", "  Ó Briain/Zoë/1"}));
    EXPECT_EQ(tv::MakeSurnameSortKey(" Ó Briain ", "Seán", 2),
              tv::MakeSurnameSortKey("o briain", "SEAN", 2));
}

TEST(SurnameOrder, TheTextKeyIsThatOfEveryList) {
    const std::pair<const char*, const char*> cases[] = {
        {"Ó Briain", "O BRIAIN"},
        {"Ní Bhriain", "NI BHRIAIN"},
        {"mac giolla", "MAC GIOLLA"},
        {"Se\u0301an", "SEAN"},
        {"Ærø", "AERO"},
        {"O'Brien-Nagy", "O'BRIEN-NAGY"},
        {"  blanks kept ", "  BLANKS KEPT "},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(tv::TextSortKey(in), out) << in;
}

}  // namespace
