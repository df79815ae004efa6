// INI text of our own for the component's settings file and the service address table: sections and keys
// found without regard to case, ";" comment lines (kept where they stand when the text is written again), lines
// ending in CR LF, keys kept in the order written.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace nfe {

class ArquivoIni {
public:
    ArquivoIni() = default;
    explicit ArquivoIni(const QString& texto) { CarregarTexto(texto); }

    void CarregarTexto(const QString& texto);
    // Read as UTF-8 when the bytes are valid UTF-8, else as Windows-1252; a missing file leaves the object empty.
    void CarregarArquivo(const QString& arquivo);
    QString Texto() const;
    // Written to a temporary name and renamed over the target; raises nfe::Erro naming the file.
    void Gravar(const QString& arquivo) const;

    bool SectionExists(const QString& sessao) const;
    bool ValueExists(const QString& sessao, const QString& chave) const;
    QStringList ReadSection(const QString& sessao) const;
    QStringList Sections() const;

    QString ReadString(const QString& sessao, const QString& chave, const QString& padrao) const;
    int ReadInteger(const QString& sessao, const QString& chave, int padrao) const;
    bool ReadBool(const QString& sessao, const QString& chave, bool padrao) const;
    void WriteString(const QString& sessao, const QString& chave, const QString& valor);
    void WriteInteger(const QString& sessao, const QString& chave, int valor);
    void WriteBool(const QString& sessao, const QString& chave, bool valor);
    void EraseSection(const QString& sessao);

private:
    struct Par {
        QString chave;  // a comment's whole line
        QString valor;
        bool comentario = false;
    };
    struct Sessao {
        QString nome;
        std::vector<Par> pares;
    };
    std::vector<Sessao> sessoes_;
    QStringList comentariosIniciais_;  // before the first section

    const Sessao* achar(const QString& nome) const;
    Sessao& obter(const QString& nome);
};

}  // namespace nfe
