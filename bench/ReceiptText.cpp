/*
 * Builds receipt-like tagged texts from fixed header, item and footer strings, in a plain or an
 * accented variant. ReceiptText adds a given number of item lines, while ReceiptTextOfSize adds
 * them until the text reaches a byte length. Both pick the variant table, copy its header, append
 * numbered items through AppendItem and finish with the footer.
 */
#include "bench/ReceiptText.h"

#include <cstdio>

namespace dovra::bench {

namespace {

// Each of the three item templates takes one size_t through %06zu, so item 1 prints as "000001".
struct Texts {
  const char* header;
  const char* items[3];
  const char* footer;
};

constexpr Texts kPlain = {
    "<ce><e>PADARIA E CONFEITARIA BOM PAO LTDA</e></ce>\n"
    "<c>CNPJ 12.345.678/0001-90   IE 123.456.789.012   IM 98.765-4</c>\n"
    "Rua das Flores, 1234 - Centro - Sao Paulo - SP - CEP 01234-567\n"
    "</linha_simples>\n",
    {"<n>%06zu</n> 7891000100103 Cafe expresso <i>duplo</i> 2 UN x 3,50 <ad>7,00</ad>\n",
     "<n>%06zu</n> 7891000200206 Pao de queijo tradicional <s>100g</s> 1 UN <ad>7,00</ad>\n",
     "<n>%06zu</n> 7891000300309 Suco de laranja natural 300ml 1 UN <ad>9,90</ad>\n"},
    "</linha_simples>\n"
    "<ce><n>TOTAL</n> R$ <e>23,90</e></ce>\n"
    "Forma de pagamento: cartao de debito     Valor pago: R$ 23,90\n"
    "<ean13>7891234567895</ean13></lf>\n"
    "<qrcode>https://www.fazenda.sp.gov.br/nfce/qrcode?p=35240112345678000190650010000012341000012345|2|1|1|ABCDEF</qrcode>\n"
    "<in>Volte sempre!</in> Troco: R$ 0,00 </fn></corte_total>\n",
};

constexpr Texts kAccented = {
    "<ce><e>PADARIA E CONFEITARIA BOM PÃO LTDA</e></ce>\n"
    "<c>CNPJ 12.345.678/0001-90   IE 123.456.789.012   IM 98.765-4</c>\n"
    "Rua das Flores, 1234 - Centro - São Paulo - SP - CEP 01234-567\n"
    "</linha_simples>\n",
    {"<n>%06zu</n> 7891000100103 Café expresso <i>duplo</i> 2 UN x 3,50 <ad>7,00</ad>\n",
     "<n>%06zu</n> 7891000200206 Pão de queijo tradicional <s>100g</s> 1 UN <ad>7,00</ad>\n",
     "<n>%06zu</n> 7891000300309 Suco de laranja natural 300ml 1 UN <ad>9,90</ad>\n"},
    "</linha_simples>\n"
    "<ce><n>TOTAL</n> R$ <e>23,90</e></ce>\n"
    "Forma de pagamento: cartão de débito     Valor pago: R$ 23,90\n"
    "<ean13>7891234567895</ean13></lf>\n"
    "<qrcode>https://www.fazenda.sp.gov.br/nfce/qrcode?p=35240112345678000190650010000012341000012345|2|1|1|ABCDEF</qrcode>\n"
    "<in>Volte sempre!</in> Troco: R$ 0,00 </fn></corte_total>\n",
};

// Picks the template by number % 3, so item 1 uses items[1], item 2 uses items[2] and item 3 uses
// items[0]. The line is formatted into a stack buffer and the length snprintf returns is appended.
void AppendItem(std::string& text, const Texts& t, std::size_t number) {
  char line[160];
  const int n = std::snprintf(line, sizeof line, t.items[number % 3], number);
  text.append(line, static_cast<std::size_t>(n));
}

}  // namespace

std::string ReceiptText(std::size_t items, bool accented) {
  const Texts& t = accented ? kAccented : kPlain;
  std::string text = t.header;
  // Reserves about 80 bytes per item plus 1024 for the header and footer, so 10 items reserve 1824
  // bytes.
  text.reserve(items * 80 + 1024);
  // Numbering starts at 1; zero items give the header followed directly by the footer.
  for (std::size_t i = 1; i <= items; ++i) AppendItem(text, t, i);
  text += t.footer;
  return text;
}

std::string ReceiptTextOfSize(std::size_t bytes, bool accented) {
  const Texts& t = accented ? kAccented : kPlain;
  std::string text = t.header;
  text.reserve(bytes + 1024);
  // The size is checked before each item, so the last item can overshoot `bytes` by one line, and
  // the footer comes after that. A `bytes` no larger than the header adds no items.
  for (std::size_t i = 1; text.size() < bytes; ++i) AppendItem(text, t, i);
  text += t.footer;
  return text;
}

}  // namespace dovra::bench
