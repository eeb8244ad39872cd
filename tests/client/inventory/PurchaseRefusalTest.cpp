// Whether the hero can afford an offer before anything is asked of the server: the currency of
// the offer decides which money is compared, and a price equal to the money is affordable.
#include <gtest/gtest.h>

#include "client/core/SysMsg.h"
#include "client/inventory/ClickItem.h"

namespace {

using velmora::CurrencyType;

TEST(PurchaseRefusal, ComparesThePriceWithTheOffersCurrency) {
  struct Case {
    const char* what;
    CurrencyType currency;
    int price, gold, crystals;
    const char* refusal;
  };
  const Case cases[] = {
      {"gold price exactly the gold", CurrencyType::GOLD, 15, 15, 0, nullptr},
      {"gold short by one", CurrencyType::GOLD, 16, 15, 100, velmora::SysMsg::NOT_ENOUGH_GOLD},
      {"crystal price exactly the crystals", CurrencyType::CRYSTAL, 35, 0, 35, nullptr},
      {"crystals short, gold plenty", CurrencyType::CRYSTAL, 35, 1000, 34,
       velmora::SysMsg::NOT_ENOUGH_CRYSTALS},
      {"free offer", CurrencyType::GOLD, 0, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    velmora::Item item;
    item.currencyType = c.currency;
    item.buy_price = c.price;
    velmora::VelmoraCharacter hero;
    hero.goldCount = c.gold;
    hero.crystals = c.crystals;
    const char* got = velmora::PurchaseRefusal(item, hero);
    EXPECT_STREQ(got ? got : "", c.refusal ? c.refusal : "") << c.what;
  }
}

}  // namespace
