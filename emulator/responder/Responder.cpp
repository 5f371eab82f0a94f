#include "emulator/responder/Responder.h"

namespace dovra::emulator {

namespace {

using C = TCondition;
using TAnswerFn = std::optional<std::string> (*)(const receipt::TQuery&, TConditions, const TIdentity&);

const TConditions kEverything{C::kPoucoPapel, C::kSemPapel,  C::kTampaAberta, C::kGavetaAberta,
                              C::kOffline,    C::kErro,      C::kImprimindo};

class TTableResponder : public TResponder {
 public:
  TTableResponder(TIdentity identity, TAnswerFn answer, TConditions reportable)
      : TResponder(std::move(identity)), answer_(answer), reportable_(reportable) {}

  std::optional<std::string> Answer(const receipt::TQuery& query, TConditions now) const override {
    if (!answer_) return std::nullopt;
    return answer_(query, now, identity_);
  }
  TConditions Reportable() const override { return reportable_; }

 private:
  TAnswerFn answer_;
  TConditions reportable_;
};

// What each model answers and which conditions its status replies can show at all. A model
// without a row (plain text, ESC/P2) answers nothing.
struct TModelAnswers {
  TDovraPosPrinterModelo modelo;
  TAnswerFn answer;
  TConditions reportable;
};

const TModelAnswers kAnswers[] = {
    {ppEscPosEpson, EscPosAnswer, kEverything},
    {ppEscBematech, BematechAnswer, kEverything},
    {ppEscDaruma, DarumaAnswer, kEverything},
    // The ENQ byte has no error or busy bit.
    {ppEscVox, ElginAnswer,
     TConditions{C::kPoucoPapel, C::kSemPapel, C::kTampaAberta, C::kGavetaAberta, C::kOffline}},
    {ppEscDiebold, EscPosAnswer, kEverything},
};

}  // namespace

std::unique_ptr<TResponder> MakeResponder(TDovraPosPrinterModelo modelo, TIdentity identity) {
  for (const TModelAnswers& a : kAnswers)
    if (a.modelo == modelo)
      return std::make_unique<TTableResponder>(std::move(identity), a.answer, a.reportable);
  return std::make_unique<TTableResponder>(std::move(identity), nullptr, TConditions{});
}

}  // namespace dovra::emulator
