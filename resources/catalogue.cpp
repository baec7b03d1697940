// The language the catalogue's texts are fetched in.
#include "resources/catalogue.h"

namespace {
Language chosenLanguage = Language::English;
}

void useLanguage(Language language) { chosenLanguage = language; }

Language currentLanguage() { return chosenLanguage; }
