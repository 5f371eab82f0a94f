// dovrapos.js: imprime cupons pela impressora do PDV a partir de uma página web, através do
// serviço local "dovrapos servir". Sem dependências; funciona como <script> ou como módulo
// CommonJS.
//
//   const pdv = new DovraPos("http://127.0.0.1:9180", token);
//   const { id } = await pdv.imprimir("<ce><n>PADARIA</n></ce>Pão de queijo  R$ 7,00\n</corte_total>");
//   const fim = await pdv.acompanhar(id);          // { estado: "impresso", tentativas: 1, ... }
//   const { status, texto } = await pdv.status();  // ["stPoucoPapel"], "stPoucoPapel, "
(function (global) {
  "use strict";

  // Erro de uma chamada: a mensagem do serviço e o código HTTP (0 quando o serviço não respondeu).
  class DovraPosErro extends Error {
    constructor(mensagem, codigo) {
      super(mensagem);
      this.name = "DovraPosErro";
      this.codigo = codigo;
    }
  }

  const esperar = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  class DovraPos {
    // endereco: onde o serviço escuta; token: o conteúdo do arquivo de token do serviço.
    constructor(endereco = "http://127.0.0.1:9180", token = "") {
      this.endereco = String(endereco).replace(/\/+$/, "");
      this.token = token;
    }

    async pedir(metodo, caminho, corpo) {
      const opcoes = { method: metodo, headers: { Authorization: "Bearer " + this.token } };
      if (corpo !== undefined) {
        opcoes.headers["Content-Type"] = "application/json";
        opcoes.body = JSON.stringify(corpo);
      }
      let resposta;
      try {
        resposta = await fetch(this.endereco + caminho, opcoes);
      } catch (e) {
        throw new DovraPosErro("Serviço de impressão inacessível em " + this.endereco, 0);
      }
      let dados = null;
      try {
        dados = await resposta.json();
      } catch (e) {
        dados = null;
      }
      if (!resposta.ok) {
        const mensagem = dados && dados.erro ? dados.erro : "Erro HTTP " + resposta.status;
        throw new DovraPosErro(mensagem, resposta.status);
      }
      return dados;
    }

    // Põe o texto com tags na fila; a promessa traz { id, estado: "na_fila" } assim que a
    // impressão está gravada em disco.
    imprimir(texto, { copias = 1 } = {}) {
      return this.pedir("POST", "/v1/impressoes", { texto: String(texto), copias });
    }

    // { id, estado: "na_fila" | "imprimindo" | "impresso" | "erro", tentativas, mensagem }
    impressao(id) {
      return this.pedir("GET", "/v1/impressoes/" + encodeURIComponent(id));
    }

    // Consulta a impressão até ela terminar ("impresso" ou "erro") e traz o último estado.
    // aoMudar(impressao) é chamado a cada mudança de estado, tentativas ou mensagem; depois de
    // limiteMs sem terminar, a promessa traz o estado daquele momento.
    async acompanhar(id, { aoMudar = null, intervaloMs = 250, limiteMs = 120000 } = {}) {
      const fim = Date.now() + limiteMs;
      let anterior = "";
      for (;;) {
        const atual = await this.impressao(id);
        const resumo = JSON.stringify(atual);
        if (resumo !== anterior && aoMudar) aoMudar(atual);
        anterior = resumo;
        if (atual.estado === "impresso" || atual.estado === "erro" || Date.now() >= fim) {
          return atual;
        }
        await esperar(intervaloMs);
      }
    }

    // { status: ["stSemPapel", ...], texto: "stSemPapel, " } ou "Nennhum Erro encontrado".
    status() {
      return this.pedir("GET", "/v1/status");
    }

    // { info: { Fabricante: "...", ... }, texto: "..." }
    info() {
      return this.pedir("GET", "/v1/info");
    }

    // { tags: [{ tag, bloco, ajuda }, ...] }
    tags() {
      return this.pedir("GET", "/v1/tags");
    }

    // { vivo, fila, impressora_acessivel, mensagem }
    saude() {
      return this.pedir("GET", "/v1/saude");
    }
  }

  DovraPos.Erro = DovraPosErro;
  global.DovraPos = DovraPos;
  if (typeof module !== "undefined" && module.exports) module.exports = DovraPos;
})(typeof globalThis !== "undefined" ? globalThis : this);
