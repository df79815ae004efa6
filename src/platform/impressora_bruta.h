// Raw prints for roll and dot-matrix printers: bytes go unchanged to a file,
// a device or a queue of the system spooler.
#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace platform {

class ErroImpressora : public std::runtime_error {
public:
    explicit ErroImpressora(const QString& texto) : std::runtime_error(texto.toStdString()), texto_(texto) {}
    const QString& texto() const { return texto_; }

private:
    QString texto_;
};

struct DestinoBruto {
    enum class Tipo { Arquivo, Dispositivo, Fila };
    Tipo tipo = Tipo::Arquivo;
    QString alvo;  // path, device or queue name
};

// Windows port names ("LPT1", "\\host\printer", "COM2") are looked up, case
// ignored, in ini/portas.ini (lines "NAME=target"). A target is "fila:QUEUE"
// for the spooler, a path under /dev/ for a device, any other path a file
// (Windows paths mapped as everywhere). An unmapped port name is an error.
DestinoBruto resolverDestino(const QString& porta);

// Writes the bytes as they are: a file is created or overwritten; a queue
// gets them through "lp -d QUEUE -o raw" (an argument list, never a shell).
void imprimirBruto(const QString& porta, const QByteArray& bytes);
void imprimirBruto(const DestinoBruto& destino, const QByteArray& bytes);

}  // namespace platform
