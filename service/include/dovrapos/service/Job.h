// A print job of the service's queue.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dovra::service {

// na_fila: waiting (also between retries); imprimindo: being sent now; impresso: the port took
// every byte; erro: given up.
enum class TJobState { NaFila, Imprimindo, Impresso, Erro };

// "na_fila", "imprimindo", "impresso", "erro": the names the API and the queue file use.
const char* NameOf(TJobState state);
std::optional<TJobState> JobStateNamed(std::string_view name);

using TJobId = std::int64_t;

struct TJob {
  TJobId id = 0;
  std::string texto;  // tagged UTF-8 text
  int copias = 1;
  TJobState estado = TJobState::NaFila;
  int tentativas = 0;
  std::string mensagem;  // why the last try failed; empty when none did
};

}  // namespace dovra::service
