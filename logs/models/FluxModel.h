// The flux window's list below its window: the rows of the flux statistics in a table model, filled by a reading
// thread one day file at a time and ended by the totals, then sorted by a column on request. The thread hands
// each day's rows, and the totals as they stand after each walk, to the UI thread by queued call; while a
// transfer fills the folder a day that arrives joins the rows before the totals, a day whose file the transfer
// replaced is listed anew from its new copy, and the totals are listed again. The model counts as reading until
// the reader has ended.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "logs/models/ReaderOwner.h"
#include "logs/records/FluxStats.h"
#include "logs/records/LogCondition.h"

class CFluxModel : public QAbstractTableModel, public CReaderOwner {
  Q_OBJECT

 public:
  // The columns: serial, address, name, MAC, traffic, clicks, online time, date.
  static constexpr int kColumns = 8;

  explicit CFluxModel(QObject* parent = nullptr);
  // Stops the reader between files and waits for it.
  ~CFluxModel() override;

  // A transfer fills the query folder: the reader reads each day as it arrives until TransferEnded. Call before
  // Start.
  void FollowTransfer() { m_following.store(true, std::memory_order_release); }
  void TransferEnded() { m_following.store(false, std::memory_order_release); }
  bool IsFollowing() const { return m_following.load(std::memory_order_acquire); }
  // Starts the reader once, on the query's day folders.
  void Start(const LogCondition& condition);
  // Until the reader's end has reached the model.
  bool IsReading() const override { return m_reading; }
  bool ReaderRunning() const override { return m_running.load(std::memory_order_acquire); }
  // The reader is held in a call into the file system (a FIFO, a hung share), which no stop can cut short.
  bool ReaderInFileCall() const override { return m_reading && m_inFileCall.load(std::memory_order_acquire); }
  void RequestStop() override { m_stop.store(true, std::memory_order_release); }
  // Stops the reader between files and waits for it; what it read last is not listed.
  void StopAndJoin() override;

  // Sorts the rows by column: the serial, clicks, traffic and online time as numbers, the others as text with
  // case ignored; descending reverses the order.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  const FluxRow& Row(int row) const { return m_rows[static_cast<size_t>(row)]; }

 signals:
  void readerEnded();

 protected:
  // Nothing more is listed.
  void OnAbandon() override { m_stop.store(true, std::memory_order_release); }

 private:
  // The day rows from row from on, in place of those listed there, before the totals; the totals, in place of
  // those listed.
  void ListDays(size_t from, std::vector<FluxRow>&& rows);
  void ShowTotals(std::vector<FluxRow>&& rows);
  void OnReaderEnded();

  std::vector<FluxRow> m_rows;
  size_t m_totalsAt = 0;  // the totals' first row while the reader runs
  bool m_reading = false;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_following{false};
  std::atomic<bool> m_inFileCall{false};
  std::atomic<bool> m_running{false};  // set before the thread starts, cleared as its last act
  std::thread m_reader;
};
