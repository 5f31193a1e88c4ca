/*
 * Drives one fingerprint reader through libfprint's asynchronous calls and reports to the owner's
 * listener. A start goes through Run, which launches it at once or queues it behind a cancelled
 * operation. Begin then marks the state busy, and the finish callbacks lead to Ended, which clears
 * that mark and launches what was queued. The callbacks arrive on the glib loop with the State as
 * their data, so the State must outlive a running operation. The glib headers use "signals" as a
 * field name, which Qt defines as a macro unless its keywords are off, so fprint.h stays ahead of
 * the Qt headers.
 */
#include <fprint.h>

#include "access/devices/FprintReader.h"

#include <QDeadlineTimer>

#include <map>

namespace horvik {

namespace {

QString TextOf(const GError* error) { return error != nullptr ? QString::fromUtf8(error->message) : QString(); }

bool IsCancelled(const GError* error) { return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) != 0; }

// Returns empty bytes when the library cannot serialize the print, which OnEnrolled reports as a
// failed enrollment. The buffer is allocated by the library and must be released with g_free once
// its bytes are copied.
QByteArray Serialize(FpPrint* print) {
    guchar* data = nullptr;
    gsize length = 0;
    if (fp_print_serialize(print, &data, &length, nullptr) == 0) return QByteArray();
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
    g_free(data);
    return bytes;
}

// Whether the bytes are a whole serialized print: the header of the format this library writes ("FP3") and
// a value of its print type in normal form. The library itself aborts the program on a cut or damaged value.
bool LooksWhole(const QByteArray& bytes) {
    // Three bytes or fewer leave no body after the header, so the copy below has at least one
    // byte.
    if (bytes.size() <= 3 || !bytes.startsWith("FP3")) return false;
    // GVariant wants its data aligned as malloc aligns it.
    const auto size = static_cast<gsize>(bytes.size() - 3);
    gpointer body = g_memdup2(bytes.constData() + 3, size);
    // The 0 marks the data as untrusted, so the check for normal form really inspects the bytes
    // instead of taking them as valid. The value owns the copy and releases it through g_free on
    // the last unref.
    GVariant* value = g_variant_new_from_data(G_VARIANT_TYPE("(issbymsmsia{sv}v)"), body, size, 0, g_free, body);
    const bool whole = g_variant_is_normal_form(value) != 0;
    g_variant_unref(value);
    return whole;
}

// Gives null for bytes that fail the check or that the library rejects. The caller owns the
// returned print and releases it with g_object_unref.
FpPrint* Deserialize(const QByteArray& bytes) {
    if (!LooksWhole(bytes)) return nullptr;
    return fp_print_deserialize(reinterpret_cast<const guchar*>(bytes.constData()), static_cast<gsize>(bytes.size()),
                                nullptr);
}

}  // namespace

struct FprintReader::State {
    FprintReader& owner;
    FpContext* context = nullptr;
    FpDevice* device = nullptr;  // the reader in use, opened
    // Belongs to the latest operation and is replaced in Begin, so it is set whenever busy is
    // true.
    GCancellable* cancellable = nullptr;
    // True from Begin until Ended, which includes the time in which a finish callback is still
    // talking to the listener.
    bool busy = false;
    // The operation to start once the running one has ended.
    std::function<void()> next;
    // The bytes the loaded candidates came from, compared by LoadCandidates to see whether the
    // list changed.
    std::vector<QByteArray> candidateBytes;
    std::vector<FpPrint*> candidates;  // null where a candidate does not load
    // The candidates by the hash of their match data, each list in order: only those can be equal to a
    // scanned print, so the walk in order looks at them alone.
    std::multimap<guint, std::size_t> byData;
    // False as soon as one loaded candidate has no hash. The lookup by hash could then miss that
    // candidate, so FirstEqual compares with the whole list instead.
    bool allHashed = true;
    gulong addedHandler = 0;
    gulong removedHandler = 0;
    gulong deviceRemovedHandler = 0;

    explicit State(FprintReader& o) : owner(o) {}

    [[nodiscard]] FingerListener* Listener() const { return owner.Listener(); }

    void ClearCandidates() {
        for (FpPrint* p : candidates) {
            if (p != nullptr) g_object_unref(p);
        }
        candidates.clear();
        candidateBytes.clear();
        byData.clear();
        allHashed = true;
    }

    // The hash of a print's match data; none when the library does not show it.
    static std::optional<guint> DataHash(FpPrint* print) {
        // g_object_get hands over a reference of its own, so the value is released here once it is
        // hashed.
        GVariant* data = nullptr;
        g_object_get(print, "fpi-data", &data, nullptr);
        if (data == nullptr) return std::nullopt;
        const guint hash = g_variant_hash(data);
        g_variant_unref(data);
        return hash;
    }

    // A print is usable only with the driver and device id it was enrolled on. Without an open
    // device nothing is compatible.
    [[nodiscard]] bool Compatible(FpPrint* print) const {
        return device != nullptr && print != nullptr &&
               g_strcmp0(fp_print_get_driver(print), fp_device_get_driver(device)) == 0 &&
               g_strcmp0(fp_print_get_device_id(print), fp_device_get_device_id(device)) == 0;
    }

    void LoadCandidates(const std::vector<QByteArray>& bytes) {
        if (bytes == candidateBytes) return;
        ClearCandidates();
        candidateBytes = bytes;
        for (const QByteArray& b : bytes) {
            FpPrint* p = Deserialize(b);
            // A print made for another reader is dropped here, so neither the library's
            // identification nor FirstEqual meets it.
            if (p != nullptr && !Compatible(p)) {
                g_object_unref(p);
                p = nullptr;
            }
            if (p != nullptr) {
                const std::optional<guint> hash = DataHash(p);
                // The size before the push below is the index this print will get.
                if (hash) byData.emplace(*hash, candidates.size());
                allHashed = allHashed && hash.has_value();
            }
            // Nulls are stored too, which keeps each index equal to the position in the caller's
            // list. With three candidates of which the second does not load, the list is print,
            // null, print, and a match on the last is reported as 2.
            candidates.push_back(p);
        }
    }

    // Runs start now, or after the operation that runs has given up.
    void Run(std::function<void()> start) {
        if (busy) {
            // Only one start can wait: a later one replaces it. If an enrollment is running and an
            // identification and then another enrollment are asked for, only the last of them
            // starts.
            next = std::move(start);
            g_cancellable_cancel(cancellable);
            return;
        }
        start();
    }

    void Begin() {
        busy = true;
        // A cancelled GCancellable stays cancelled, so each operation needs a new one. Reusing the
        // old one would end the next operation at once.
        if (cancellable != nullptr) g_object_unref(cancellable);
        cancellable = g_cancellable_new();
    }

    void Ended() {
        // The mark is cleared before the queued start runs, since that start calls Begin and sets
        // it again.
        busy = false;
        if (next) {
            // The start is moved out and next is emptied before the call, because a moved-from
            // std::function has no specified content and the operation being started may itself
            // lead to a new entry in next.
            std::function<void()> start = std::move(next);
            next = nullptr;
            start();
        }
    }

    void Enroll() {
        // Without a reader nothing starts, busy stays false and the listener hears nothing.
        if (device == nullptr) return;
        Begin();
        fp_device_enroll(device, fp_print_new(device), cancellable, &State::OnStage, this, nullptr, &State::OnEnrolled,
                         this);
    }

    void Identify() {
        if (device == nullptr) return;
        FpPrint* first = nullptr;
        for (FpPrint* p : candidates) {
            if (p != nullptr) {
                first = p;
                break;
            }
        }
        if (first == nullptr) return;  // nobody to tell apart: the reader stays idle
        Begin();
        if (fp_device_has_feature(device, FP_DEVICE_FEATURE_IDENTIFY) != 0) {
            // The array has no free function, so dropping it below leaves the references held in
            // candidates untouched. Nulls are left out, which is why positions in this array can
            // differ from candidate indices.
            GPtrArray* prints = g_ptr_array_new();
            for (FpPrint* p : candidates) {
                if (p != nullptr) g_ptr_array_add(prints, p);
            }
            fp_device_identify(device, prints, cancellable, nullptr, nullptr, nullptr, &State::OnIdentified, this);
            g_ptr_array_unref(prints);
        } else {
            // A reader that only verifies: one verification hands over the scanned print.
            fp_device_verify(device, first, cancellable, nullptr, nullptr, nullptr, &State::OnVerified, this);
        }
    }

    // The first candidate equal to the scanned print, in order.
    [[nodiscard]] std::optional<std::size_t> FirstEqual(FpPrint* scanned) const {
        if (scanned == nullptr) return std::nullopt;
        if (const std::optional<guint> hash = DataHash(scanned); hash && allHashed) {
            const auto [from, to] = byData.equal_range(*hash);
            // A multimap keeps equal keys in the order of insertion, so the lowest index is tried
            // first. The hash only narrows the choice and fp_print_equal decides: if candidates 1
            // and 4 share the scanned hash and both are equal to it, the result is 1.
            for (auto it = from; it != to; ++it) {
                if (fp_print_equal(scanned, candidates[it->second]) != 0) return it->second;
            }
            return std::nullopt;
        }
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (candidates[i] != nullptr && fp_print_equal(scanned, candidates[i]) != 0) return i;
        }
        return std::nullopt;
    }

    // Takes ownership of the error. The listener is told before Ended, while busy is still true,
    // so an operation it starts from its callback is queued in next and launched by Ended. A
    // cancelled operation is ended without telling the listener.
    void AfterIdentify(GError* error, std::optional<std::size_t> found) {
        FingerListener* l = Listener();
        if (IsCancelled(error)) {
        } else if (error != nullptr && error->domain == FP_DEVICE_RETRY) {
            if (l != nullptr) l->PoorPress(TextOf(error));
            // The finger may try again at once.
            if (!next) next = [this] { Identify(); };
        } else if (error != nullptr) {
            if (l != nullptr) l->IdentifyFailed(TextOf(error));
        } else if (l != nullptr) {
            l->Identified(found);
        }
        if (error != nullptr) g_error_free(error);
        Ended();
    }

    // Called for each enrollment stage while the operation goes on, so it neither ends the
    // operation nor frees the error, which stays with the library. An error here is a press to
    // repeat.
    static void OnStage(FpDevice*, gint completed, FpPrint*, gpointer data, GError* error) {
        auto* self = static_cast<State*>(data);
        FingerListener* l = self->Listener();
        if (l == nullptr) return;
        if (error != nullptr) {
            l->PoorPress(TextOf(error));
        } else {
            l->EnrollStage(completed);
        }
    }

    static void OnEnrolled(GObject* source, GAsyncResult* result, gpointer data) {
        auto* self = static_cast<State*>(data);
        GError* error = nullptr;
        FpPrint* print = fp_device_enroll_finish(FP_DEVICE(source), result, &error);
        FingerListener* l = self->Listener();
        if (print != nullptr) {
            const QByteArray bytes = Serialize(print);
            g_object_unref(print);
            if (l != nullptr) {
                // Empty bytes mean that Serialize failed, so a finished scan can still end as a
                // failed enrollment.
                if (bytes.isEmpty()) {
                    l->EnrollFailed(QStringLiteral("The print could not be serialized."));
                } else {
                    l->Enrolled(bytes);
                }
            }
        } else if (!IsCancelled(error) && l != nullptr) {
            l->EnrollFailed(TextOf(error));
        }
        if (error != nullptr) g_error_free(error);
        self->Ended();
    }

    static void OnIdentified(GObject* source, GAsyncResult* result, gpointer data) {
        auto* self = static_cast<State*>(data);
        GError* error = nullptr;
        FpPrint* match = nullptr;
        FpPrint* scanned = nullptr;
        (void)fp_device_identify_finish(FP_DEVICE(source), result, &match, &scanned, &error);
        std::optional<std::size_t> found;
        // The library hands back one of the prints it was given, so comparing pointers finds the
        // index in the full list, nulls counted. No match leaves found empty, which the listener
        // receives as an unknown finger.
        for (std::size_t i = 0; match != nullptr && i < self->candidates.size(); ++i) {
            if (self->candidates[i] == match) {
                found = i;
                break;
            }
        }
        if (match != nullptr) g_object_unref(match);
        if (scanned != nullptr) g_object_unref(scanned);
        self->AfterIdentify(error, found);
    }

    static void OnVerified(GObject* source, GAsyncResult* result, gpointer data) {
        auto* self = static_cast<State*>(data);
        GError* error = nullptr;
        gboolean matched = 0;
        FpPrint* scanned = nullptr;
        (void)fp_device_verify_finish(FP_DEVICE(source), result, &matched, &scanned, &error);
        // The verdict in matched concerns only the one candidate passed to the verification, so
        // the answer comes from comparing the scanned print with the candidates.
        const std::optional<std::size_t> found = error == nullptr ? self->FirstEqual(scanned) : std::nullopt;
        if (scanned != nullptr) g_object_unref(scanned);
        self->AfterIdentify(error, found);
    }

    static void OnAdded(FpContext*, FpDevice* added, gpointer data) {
        auto* self = static_cast<State*>(data);
        // The first reader stays in use; one plugged in later is ignored while it is open.
        if (self->device != nullptr) return;
        if (fp_device_open_sync(added, nullptr, nullptr) == 0) return;
        self->Use(added);
        if (FingerListener* l = self->Listener()) l->ReadersChanged(1, true);
    }

    void Use(FpDevice* d) {
        // Holds a reference of its own, released in OnClosed after a removal or in the destructor
        // otherwise.
        device = FP_DEVICE(g_object_ref(d));
        deviceRemovedHandler = g_signal_connect(device, "removed", G_CALLBACK(&State::OnDeviceRemoved), this);
    }

    // The reader is gone: what runs ends, and the library closes and forgets the device on its loop.
    void Forget() {
        // Both the device's own signal and the context's signal lead here for one unplugged
        // reader. The second call finds no device and does nothing.
        if (device == nullptr) return;
        if (busy) g_cancellable_cancel(cancellable);
        next = nullptr;
        g_signal_handler_disconnect(device, deviceRemovedHandler);
        fp_device_close(device, nullptr, &State::OnClosed, nullptr);
        // The reference taken in Use now belongs to the pending close and is dropped in OnClosed,
        // so it is not released here.
        device = nullptr;
        ClearCandidates();
        if (FingerListener* l = Listener()) l->ReadersChanged(0, false);
    }

    static void OnClosed(GObject* source, GAsyncResult* result, gpointer) {
        (void)fp_device_close_finish(FP_DEVICE(source), result, nullptr);
        g_object_unref(source);
    }

    static void OnDeviceRemoved(FpDevice*, gpointer data) { static_cast<State*>(data)->Forget(); }

    static void OnRemoved(FpContext*, FpDevice* removed, gpointer data) {
        auto* self = static_cast<State*>(data);
        if (removed == self->device) self->Forget();
    }
};

FprintReader::FprintReader() : m_state(std::make_unique<State>(*this)) {
    State& s = *m_state;
    s.context = fp_context_new();
    s.addedHandler = g_signal_connect(s.context, "device-added", G_CALLBACK(&State::OnAdded), &s);
    s.removedHandler = g_signal_connect(s.context, "device-removed", G_CALLBACK(&State::OnRemoved), &s);
    GPtrArray* devices = fp_context_get_devices(s.context);
    // Stops at the first reader that opens. A failure is remembered and the next reader is tried.
    for (guint i = 0; devices != nullptr && i < devices->len && s.device == nullptr; ++i) {
        auto* d = FP_DEVICE(g_ptr_array_index(devices, i));
        GError* error = nullptr;
        if (fp_device_open_sync(d, nullptr, &error) != 0) {
            s.Use(d);
        } else {
            m_openError = TextOf(error);
            g_error_free(error);
        }
    }
    // The general text is used only when no attempt left a reason. A reader that opened after
    // others failed clears the reasons of those others.
    if (s.device == nullptr && m_openError.isEmpty()) m_openError = QStringLiteral("No fingerprint reader found.");
    if (s.device != nullptr) m_openError.clear();
}

FprintReader::~FprintReader() {
    State& s = *m_state;
    // Emptied first, or Ended would launch the queued operation while the loop below waits for the
    // running one.
    s.next = nullptr;
    if (s.busy) {
        g_cancellable_cancel(s.cancellable);
        // The library answers a cancelled operation on its loop; its callback still needs the state.
        const QDeadlineTimer deadline(5000);
        while (s.busy && !deadline.hasExpired()) g_main_context_iteration(nullptr, 1);
    }
    s.ClearCandidates();
    g_signal_handler_disconnect(s.context, s.addedHandler);
    g_signal_handler_disconnect(s.context, s.removedHandler);
    if (s.device != nullptr) {
        // The removal handler goes before the close, so that no signal can call Forget on a state
        // that is being taken down.
        g_signal_handler_disconnect(s.device, s.deviceRemovedHandler);
        (void)fp_device_close_sync(s.device, nullptr, nullptr);
        g_object_unref(s.device);
    }
    if (s.cancellable != nullptr) g_object_unref(s.cancellable);
    g_object_unref(s.context);
}

int FprintReader::ReaderCount() const { return m_state->device != nullptr ? 1 : 0; }

int FprintReader::EnrollStages() const {
    return m_state->device != nullptr ? fp_device_get_nr_enroll_stages(m_state->device) : 0;
}

// Applies the same two tests as LoadCandidates, so without a reader no print loads.
bool FprintReader::Loads(const QByteArray& print) const {
    FpPrint* p = Deserialize(print);
    if (p == nullptr) return false;
    const bool ok = m_state->Compatible(p);
    g_object_unref(p);
    return ok;
}

QString FprintReader::Driver() const {
    return m_state->device != nullptr ? QString::fromUtf8(fp_device_get_driver(m_state->device)) : QString();
}

void FprintReader::StartEnroll() {
    State& s = *m_state;
    s.Run([&s] { s.Enroll(); });
}

void FprintReader::StartIdentify(const std::vector<QByteArray>& candidates) {
    State& s = *m_state;
    // The list is copied because the start may run after the caller's vector is gone. Loading
    // waits with it, since a running identification still needs the old candidates to turn its
    // match into an index.
    s.Run([&s, candidates] {
        s.LoadCandidates(candidates);
        s.Identify();
    });
}

void FprintReader::Cancel() {
    State& s = *m_state;
    // Dropped before the cancel, or Ended would start it when the cancelled operation reports
    // back.
    s.next = nullptr;
    if (s.busy) g_cancellable_cancel(s.cancellable);
}

}  // namespace horvik
